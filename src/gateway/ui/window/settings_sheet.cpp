#include "gateway/ui/window/settings_sheet.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "desktop/look.h"
#include "desktop/mascot_box.h"
#include "desktop/screen_fit.h"
#include "gateway/core/spool/transfer.h"
#include "gateway/ui/window/settings_pages.h"
#include "pictures/qt_text.h"

namespace kuralim::gateway {

OtherSettingsSheet::OtherSettingsSheet(QWidget* parent, Profile system) : QDialog(parent), m_system(std::move(system)) {
    setWindowTitle("インターネットメール転送－その他");
    const std::shared_ptr<const IniText> settings = m_system.Read();
    auto* tabs = new QTabWidget;
    tabs->addTab(new SndEnvDlg(*settings), "自動送信の設定");
    tabs->addTab(new RcvEnvDlg(*settings), "自動受信の設定");
    tabs->addTab(new EtcEnvDlg(*settings), "特別な設定");
    const int first = tabs->addTab(new MinAddEnv(*settings), "みんなのアドレス帳の設定");
    connect(tabs, &QTabWidget::currentChanged, this,
            [this, tabs] { m_seen.insert(static_cast<SettingsPage*>(tabs->currentWidget())); });
    tabs->setCurrentIndex(first);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    desktop::AddDialogButtons(*this, *layout, "設定");
    desktop::ScrollOnSmallScreen(*this);
}

void OtherSettingsSheet::accept() {
    const Status written = m_system.Change([this](IniText& system) {
        for (const SettingsPage* page : m_seen) {
            page->Write(system);
        }
    });
    if (written) {
        QDialog::accept();
    } else {
        desktop::ShowMessage(this, "確認", ToQt(CannotWriteText(m_system.FilePath())));
    }
}

}  // namespace kuralim::gateway
