#include "publishing/ui/window/dialogs.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <algorithm>
#include <array>

#include "base/files.h"
#include "base/format.h"
#include "desktop/look.h"
#include "desktop/opener.h"
#include "pictures/qt_text.h"
#include "publishing/core/settings/choices.h"
#include "publishing/core/settings/templates.h"
#include "publishing/ui/window/controls.h"

namespace kuralim::publishing {
namespace {

/// The desktop's opener would show a template in the browser. All of these can be told its encoding.
constexpr std::array kTextEditors{"mousepad", "gedit", "pluma", "xed", "kwrite", "kate"};

bool StartTextEditor(const Path& file) {
    return std::ranges::any_of(kTextEditors, [&](const char* editor) {
        return Process::Start(Path::FromUtf8(editor), {"--encoding=SHIFT_JIS", file.Native()}).Ok();
    });
}

Privacy BoardPrivacy(const IniText& settings, Entry board) {
    const Sjis own = board.Get(settings, "WHO");
    return own.empty() || own == "STANDARD" ? StandardPrivacy(settings) : Privacy::Parse(own);
}

}  // namespace

CStandardSettingsDlg::CStandardSettingsDlg(QWidget* parent, WorkCopy& work)
    : QDialog(parent),
      m_work(work),
      m_names(new NameBoxes("名前非公開の原則", StandardPrivacy(work.Settings()))),
      m_excludeRobots(new QCheckBox("検索ロボットの排除")) {
    setWindowTitle("標準設定");
    m_excludeRobots->setChecked(work.Settings().Get(kStandardSection, "ROBOT") == "ON");
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->addWidget(m_names);
    layout->addWidget(m_excludeRobots);
    layout->addWidget(ActionButton("掲示板のヘッダ編集", "common/board", [this] { EditHeader(Section::Boards); }));
    layout->addWidget(
        ActionButton("データベース一覧のヘッダ編集", "common/database", [this] { EditHeader(Section::Databases); }));
    desktop::AddDialogButtons(*this, *layout, "変更");
}

void CStandardSettingsDlg::accept() {
    m_work.Change([this](IniText& settings) {
        settings.Set(kStandardSection, "ROBOT", OnOff(m_excludeRobots->isChecked()));
        settings.Set(kStandardSection, "WHO", m_names->Value().Text());
    });
    QDialog::accept();
}

void CStandardSettingsDlg::EditHeader(Section section) {
    const Path file = m_work.Paths().siteRoot / HeaderTemplate::Main(section).usualName;
    if (!IsFile(file)) {
        Warn(this, Format("%sが存在しません。\nそのため編集する事が出来ません。", file));
    } else if (!StartTextEditor(file)) {
        Warn(this, CannotOpenText(file));
    }
}

CBoardSpecialDlg::CBoardSpecialDlg(QWidget* parent, WorkCopy& work, Entry board)
    : QDialog(parent),
      m_work(work),
      m_board(board),
      m_names(new NameBoxes("名前の非公開", BoardPrivacy(work.Settings(), board))) {
    setWindowTitle("電子掲示板の特別な設定");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_names);
    desktop::AddDialogButtons(*this, *layout, "変更");
}

void CBoardSpecialDlg::accept() {
    m_work.Change([this](IniText& settings) { m_board.Set(settings, "WHO", m_names->Value().Text()); });
    QDialog::accept();
}

COpenSiteDlg::COpenSiteDlg(QWidget* parent, const WorkCopy& work)
    : QDialog(parent), m_siteRoot(work.Paths().siteRoot), m_pages(StartPages(work)), m_list(new QListWidget) {
    setWindowTitle("ホームページ実行");
    m_list->setAccessibleName("開始ＵＲＬ");
    for (const Sjis& page : m_pages) {
        m_list->addItem(new QListWidgetItem(desktop::PictureIcon("common/globe"), ToQt(page)));
    }
    m_list->setCurrentRow(0);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* caption = new QLabel(m_list->accessibleName());
    caption->setBuddy(m_list);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(m_list);
    desktop::AddDialogButtons(*this, *layout, "実行する");
}

void COpenSiteDlg::accept() {
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty()) {
        return Warn(this, "開始するＵＲＬを選んでください。");
    }
    const Path page = m_siteRoot / m_pages[m_list->row(selected.front())];
    // The desktop may fail after this dialog has closed, so the late message goes to the main window.
    QWidget* owner = parentWidget();
    const auto notOpened = [owner, page] { Warn(owner, CannotOpenText(page)); };
    QObject* context = owner != nullptr ? static_cast<QObject*>(owner) : qApp;
    if (desktop::OpenDocument(page, context, notOpened) != desktop::OpenResult::Started) {
        return Warn(this, CannotOpenText(page));
    }
    QDialog::accept();
}

}  // namespace kuralim::publishing
