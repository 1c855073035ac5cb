#include "printing/window/main_dialog.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QRadioButton>
#include <algorithm>
#include <optional>

#include "desktop/look.h"
#include "desktop/mascot_box.h"
#include "desktop/steps.h"
#include "formats/desk_settings.h"
#include "printing/job/messages.h"
#include "printing/job/print_job.h"
#include "printing/job/print_run.h"
#include "printing/window/item_list.h"

namespace kuralim::printing {
namespace {

QRadioButton* KindButton(const QString& text, const QString& picture) {
    auto* button = new QRadioButton(text);
    button->setIcon(desktop::PictureIcon(picture));
    button->setIconSize({36, 36});
    return button;
}

}  // namespace

CBatchPrintDlg::CBatchPrintDlg(SchoolFolders folders, const DeskSettingsSource& settings, PrinterSource openPrinter)
    : m_folders(std::move(folders)),
      m_settings(settings),
      m_openPrinter(std::move(openPrinter)),
      m_catalogue(m_folders.dataRoot),
      m_choices(new QWidget),
      m_list(new ItemList(m_catalogue)) {
    setWindowTitle("電子掲示板・データベース一括印刷");
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    auto* choices = new QVBoxLayout(m_choices);
    choices->setContentsMargins({});
    choices->addLayout(MakeKindRow());
    choices->addWidget(m_list);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_choices);
    const desktop::DialogButtons buttons = desktop::AddDialogButtons(*this, *layout, "印刷する");
    buttons.ok->SetPicture("common/print");
    m_print = buttons.ok;
}

CBatchPrintDlg::~CBatchPrintDlg() = default;

QLayout* CBatchPrintDlg::MakeKindRow() {
    QRadioButton* boards = KindButton("電子掲示板", "common/board");
    QRadioButton* databases = KindButton("データベース", "common/database");
    databases->setChecked(true);
    connect(boards, &QRadioButton::toggled, this,
            [this](bool chosen) { m_list->ShowKind(chosen ? ItemKind::Board : ItemKind::Database); });

    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    row->addWidget(desktop::PictureLabel("print/batch", {56, 56}));
    row->addWidget(desktop::TextLabel("一括印刷", desktop::TextRole::Title), 1);
    row->addWidget(boards);
    row->addWidget(databases);
    return row;
}

void CBatchPrintDlg::RequestStop() {
    if (m_job != nullptr) {
        m_job->Stop();
    }
}

void CBatchPrintDlg::reject() {
    if (m_job == nullptr) {
        QDialog::reject();
    } else if (!m_job->IsStopped()) {
        // The run waits for the answer, as it would between two sheets.
        const std::optional<desktop::Steps::Hold> held =
            m_steps ? std::optional<desktop::Steps::Hold>(std::in_place, *m_steps) : std::nullopt;
        if (desktop::AskQuestion(this, "確認", "印刷を中止してよろしいですか？")) {
            RequestStop();
        }
    }
}

void CBatchPrintDlg::StartPrinting() {
    if (m_job) {
        return;
    }
    const Selection selection = m_catalogue.Ticked();
    if (selection.databases.empty() && selection.boards.empty()) {
        ShowMessage(this, "印刷するものが選択されていません。");
        return;
    }
    desktop::OpenedPrinter opened = m_openPrinter();
    if (opened.trouble == desktop::PrinterTrouble::NoAnswer) {
        ShowMessage(this, desktop::kPrinterDoesNotAnswer);
        return;
    }
    if (opened.trouble == desktop::PrinterTrouble::NoMemory) {
        ShowMessage(this, kLackOfMemory);
        return;
    }
    if (!opened.printer) {
        ShowMessage(this,
                    "通常使うﾌﾟﾘﾝﾀ設定がされていません。\n"
                    "ﾌﾟﾘﾝﾀをｲﾝｽﾄｰﾙして通常使うﾌﾟﾘﾝﾀを選ぶには、[ｽﾀｰﾄ]ﾒﾆｭｰの[設定]-[ﾌﾟﾘﾝﾀ]を選んで、[ﾌﾟﾘﾝﾀの追加]を\n"
                    "ﾀﾞﾌﾞﾙｸﾘｯｸしてください。");
        return;
    }
    QPrinter& printer = *opened.printer;
    CBatchPrintSettingDlg settings(this, printer, OfferFor(selection));
    if (settings.exec() != QDialog::Accepted) {
        return;
    }
    auto job = std::make_unique<CPrintJob>(this, printer, settings.GetSettings(), m_settings.Now().drawing);
    CPrintJob& running = *job;
    SetRunningJob(std::move(opened.printer), std::move(job));
    m_steps = PrintSelection(*this, running, m_folders, selection, [this] { EndPrinting(); });
}

void CBatchPrintDlg::EndPrinting() {
    SetRunningJob(nullptr, nullptr);
    m_catalogue.ClearTicks();
    m_list->Refresh();
}

CBatchPrintSettingDlg::Offer CBatchPrintDlg::OfferFor(const Selection& selection) const {
    const auto hasMap = [this](const DatabaseInfo& database) { return HasMapPicture(m_folders, database); };
    const DeskSettings::Menu& menu = m_settings.AtStart().menu;
    return {.hasDatabases = !selection.databases.empty(),
            .hasMap = std::any_of(selection.databases.begin(), selection.databases.end(), hasMap),
            .showsParentsOnly = menu.printParentsOnly,
            .showsPageBreak = menu.printPageBreak};
}

void CBatchPrintDlg::SetRunningJob(std::unique_ptr<QPrinter> printer, std::unique_ptr<CPrintJob> job) {
    const bool running = job != nullptr;
    m_job = std::move(job);
    m_printer = std::move(printer);
    m_choices->setEnabled(!running);
    m_print->setEnabled(!running);
}

}  // namespace kuralim::printing
