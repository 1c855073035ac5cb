#include "publishing/ui/window/main_dialog.h"

#include <QBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <algorithm>

#include "base/files.h"
#include "base/format.h"
#include "base/places.h"
#include "base/profile.h"
#include "desktop/application.h"
#include "desktop/look.h"
#include "desktop/mascot_box.h"
#include "desktop/opener.h"
#include "desktop/screen_fit.h"
#include "publishing/core/settings/templates.h"
#include "publishing/ui/window/choice_table.h"
#include "publishing/ui/window/controls.h"
#include "publishing/ui/window/database_dialog.h"
#include "publishing/ui/window/dialogs.h"

namespace kuralim::publishing {
namespace {

constexpr char kProgramPicture[] = "common/globe";

}  // namespace

CWebPublishDlg::CWebPublishDlg(WorkCopy& work) : m_work(work) {
    setWindowTitle("ホームページ変換");
    setWindowIcon(desktop::PictureIcon(kProgramPicture));
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(CreateSectionRow());
    m_table = new ChoiceTable({.convertClicked = std::bind_front(&CWebPublishDlg::OnConvertClicked, this),
                               .specialClicked = std::bind_front(&CWebPublishDlg::OnSpecialClicked, this),
                               .settingsClicked = std::bind_front(&CWebPublishDlg::OnSettingsClicked, this)});
    layout->addWidget(m_table);
    layout->addLayout(CreatePagingRow());
    QBoxLayout* buttons = desktop::AddDialogButtons(*this, *layout, "変換する").row;
    buttons->insertWidget(0, ActionButton("標準設定の変更", "common/settings", [this] { EditStandardSettings(); }));
    buttons->insertWidget(
        1, ActionButton("ホームページを開く", "common/home", [this] { COpenSiteDlg(this, m_work).exec(); }));
    ShowPage(Section::Databases, 0);
    m_table->Narrow(sizeHint().width() - desktop::ScreenRoom(*this).width());
    desktop::ScrollOnSmallScreen(*this);
}

QLayout* CWebPublishDlg::CreateSectionRow() {
    auto* row = new QHBoxLayout;
    row->setSpacing(18);
    row->addWidget(desktop::PictureLabel(kProgramPicture, {40, 40}));
    row->addWidget(desktop::TextLabel(windowTitle(), desktop::TextRole::Title), 1);
    const auto addChoice = [&](Section section, const QString& text, const QString& picture) {
        auto* button = new QRadioButton(text);
        button->setIcon(desktop::PictureIcon(picture));
        button->setIconSize({28, 28});
        button->setChecked(section == m_section);
        connect(button, &QRadioButton::clicked, this, [this, section] {
            if (section != m_section) {
                ShowPage(section, 0);
            }
        });
        row->addWidget(button);
    };
    addChoice(Section::Boards, "電子掲示板", "common/board");
    addChoice(Section::Databases, "データベース", "common/database");

    auto* version = new desktop::PictureButton("ﾊﾞｰｼﾞｮﾝ情報(new_krwebset) (A)...", "common/info",
                                               desktop::PictureButton::Layout::PictureOnly);
    version->setIconSize({22, 22});
    version->setAutoDefault(false);
    version->setShortcut(Qt::ALT | Qt::Key_A);
    connect(version, &QPushButton::clicked, this, &CWebPublishDlg::ShowVersion);
    row->addWidget(version);
    return row;
}

QLayout* CWebPublishDlg::CreatePagingRow() {
    m_previous = ActionButton("前のページへ", "common/arrow_left", [this] { ShowPage(m_section, m_page - 1); });
    m_next = ActionButton("次のページへ", "common/arrow_right", [this] { ShowPage(m_section, m_page + 1); });
    auto* row = new QHBoxLayout;
    row->addWidget(m_previous);
    row->addStretch();
    row->addWidget(m_next);
    return row;
}

std::span<ChoiceRow> CWebPublishDlg::ShownRows() {
    const std::span rest = std::span(m_rows).subspan(m_page * ChoiceTable::kRows);
    return rest.first(std::min<std::size_t>(rest.size(), ChoiceTable::kRows));
}

void CWebPublishDlg::ShowPage(Section section, int page) {
    m_section = section;
    m_rows = ReadChoices(m_work, section);
    const int lastPage = std::max(static_cast<int>(m_rows.size()) - 1, 0) / ChoiceTable::kRows;
    m_page = std::clamp(page, 0, lastPage);
    m_previous->setVisible(m_page > 0);
    m_next->setVisible(m_page < lastPage);
    SaveAndShow();
}

void CWebPublishDlg::SaveAndShow() {
    SaveChoices(m_work, ShownRows());
    m_table->Show(m_section, ShownRows());
}

void CWebPublishDlg::OnConvertClicked(int row, bool ticked) {
    m_modified = true;
    ShownRows()[row].SetConvert(ticked);
    SaveAndShow();
}

void CWebPublishDlg::OnSpecialClicked(int row, bool ticked) {
    m_modified = true;
    ChoiceRow& choice = ShownRows()[row];
    choice.special = ticked && EditSpecialSettings(choice);
    choice.needsRebuild = true;
    SaveAndShow();
}

void CWebPublishDlg::OnSettingsClicked(int row) {
    EditSpecialSettings(ShownRows()[row]);
    SaveAndShow();
}

bool CWebPublishDlg::EditSpecialSettings(ChoiceRow& row) {
    const int result = m_section == Section::Boards ? CBoardSpecialDlg(this, m_work, row.entry).exec()
                                                    : CDatabaseSpecialDlg(this, m_work, row.entry).exec();
    if (result == Accepted) {
        row.SetConvert(true);
        row.special = true;
        row.needsRebuild = true;
    }
    return result == Accepted;
}

void CWebPublishDlg::EditStandardSettings() {
    if (CStandardSettingsDlg(this, m_work).exec() == Accepted) {
        m_modified = true;
        RebuildAllPublished(m_work);
        ShowPage(m_section, m_page);
    }
}

void CWebPublishDlg::accept() {
    if (!HasAllTemplates()) {
        return;
    }
    const WebPaths& paths = m_work.Paths();
    if (!m_work.Commit()) {
        return Warn(this, CannotOpenText(paths.SettingsFile()));
    }
    if (m_work.IsFirstRun()) {
        FillPlaceholders(paths.siteRoot, m_work.Settings(), *Profile(paths.admin.systemFile).Read());
    }
    PreserveTopPage(paths.siteRoot);
    RunConverter();
    m_modified = false;
    if (!m_work.Load()) {
        Warn(this, CannotOpenText(paths.SettingsFile()));
    }
    ShowPage(m_section, m_page);
}

bool CWebPublishDlg::HasAllTemplates() {
    for (const HeaderTemplate& header : HeaderTemplate::All()) {
        if (const Path file = m_work.Paths().siteRoot / header.usualName; !IsFile(file)) {
            Warn(this, Format("%sが存在しません。\nそのため変換する事が出来ません。", file));
            return false;
        }
    }
    return true;
}

void CWebPublishDlg::RunConverter() {
    const desktop::WaitCursor waiting;
    const Path program = SiblingProgram("KRWEBGEN");
    Result<Process> converter = Process::Start(program, {"-m"});
    if (!converter) {
        Warn(this, CannotOpenText(program));
    } else if (desktop::WaitForProgram(*converter) != 0) {
        Warn(this, CannotOpenText(m_work.Paths().siteRoot));
    } else {
        desktop::ShowMessage(this, "確認", "ホームページ変換が終わりました。");
    }
}

void CWebPublishDlg::ShowVersion() {
    desktop::MascotBox box(this, "ﾊﾞｰｼﾞｮﾝ情報 new_krwebset", "new_krwebset Version 1.0");
    box.SetPicture(kProgramPicture);
    box.AddButton("OK", desktop::kBoxOk);
    box.Run();
}

void CWebPublishDlg::reject() {
    if (!m_modified ||
        desktop::AskQuestion(this, "確認", "ホームページ変換しないで終了しますか？(設定も更新されません）")) {
        QDialog::reject();
    }
}

}  // namespace kuralim::publishing
