#include "client/shell/state/settings_dialog.h"

#include <QFormLayout>
#include <QLabel>

#include "client/shell/boxes/message_boxes.h"
#include "desktop/entry_field.h"
#include "desktop/look.h"
#include "formats/client_files.h"

namespace kuralim::client {
namespace {

constexpr std::size_t kMaxPathBytes = 255;

}  // namespace

CSettingsDlg::CSettingsDlg(QWidget* parent, ClientState& state) : QDialog(parent), m_state(state) {
    setWindowTitle("環境設定");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    const auto addField = [&](const QString& label, SettingKey key, std::size_t maxBytes, const QString& unit = {}) {
        auto* entry = new desktop::EntryField(label, maxBytes);
        entry->SetValue(GetSetting(*ClientSettingsFile().Read(), key));
        auto* row = new QHBoxLayout;
        row->addWidget(entry);
        if (maxBytes == kMaxPathBytes) {
            entry->setMinimumWidth(320);
        } else {
            entry->setFixedWidth(56);
            row->addWidget(new QLabel(unit), 1);
        }
        form->addRow(label + "：", row);
        m_fields.push_back({key, entry});
        return entry;
    };
    addField("ノートサーバIPアドレス", kServerAddressSetting, kMaxPathBytes);
    addField("ネットワークパス", kNetworkPathSetting, kMaxPathBytes);
    addField("ノートデータパス", kNoteDataPathSetting, kMaxPathBytes);
    addField("ノートディスクドライブ", kNoteDiskSetting, 1)->setEnabled(state.settings.login.noteDiskUse);
    addField("メールチェックの間隔", kMailCheckTimeSetting, 3, "分");
    desktop::AddDialogButtons(*this, *layout, "設定する", "設定しない");
}

void CSettingsDlg::accept() {
    const Profile file = ClientSettingsFile();
    const Status written = file.Change([this](IniText& ini) {
        for (const Field& field : m_fields) {
            SetSetting(ini, field.key, field.entry->Value());
        }
    });
    if (!written) {
        ShowCannotWrite(file.FilePath());
        return;
    }
    m_state.settings = DeskSettings::Read(RememberedClientSettings());
    QDialog::accept();
}

}  // namespace kuralim::client
