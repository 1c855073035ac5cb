#include <numeric>

#include "desktop/application.h"
#include "editor/core/commands/commands.h"
#include "editor/core/krwrite_app.h"
#include "editor/core/page_layers/page_thumbnails.h"
#include "editor/core/session/load_errors.h"
#include "editor/core/store/page_arrangement.h"
#include "editor/dialogs/add_note_dialog.h"
#include "editor/dialogs/page_list_dialog.h"
#include "editor/dialogs/page_number_dialog.h"
#include "formats/client_files.h"

namespace kuralim::editor {
namespace {

using Change = std::function<Status(PageArrangement&)>;

/// Stores the page being edited, makes the change and shows the page at `shownAfter`, or else the last one.
bool Arrange(CKrwriteApp& app, PageArrangement& pages, int shownAfter, const Change& change) {
    const desktop::WaitCursor waiting;
    if (!app.LeavePage()) {
        return false;
    }
    CKrwriteDoc& document = app.Doc();
    app.StopAllMedia(true);
    document.Objects().Videos().RemoveAll();
    if (const Status changed = change(pages); !changed) {
        document.ShowPage(document.GetCurrentPage());
        app.Tell().ReportFileError(document.Store().Folder(), changed);
        app.Tell().Confirm(MessageId::CopyFailed);
        return false;
    }
    document.PagesArranged(pages.PageCount(), shownAfter);
    return true;
}

bool Arrange(CKrwriteApp& app, int shownAfter, const Change& change) {
    PageArrangement pages(app.Doc().Store(), app.Doc().PageCount());
    return Arrange(app, pages, shownAfter, change);
}

std::vector<int> PresentOrder(const CKrwriteDoc& document) {
    std::vector<int> order(document.PageCount());
    std::iota(order.begin(), order.end(), 0);
    return order;
}

PageValues BlankLike(const PageValues& values) {
    return {.colours = values.colours, .writingMode = values.writingMode};
}

void PrepareBlankPaper(CKrwriteApp& app) {
    if (app.Doc().Values().writingMode == WritingMode::Manuscript) {
        app.Doc().Drawing().MakeManuscriptPaper();
        app.Doc().SaveSoon();
        app.Refresh();
    }
}

void Reorder(CKrwriteApp& app, const std::vector<int>& order, int shownAfter) {
    const PageValues blank = BlankLike(app.Doc().Values());
    if (Arrange(app, shownAfter, [&](PageArrangement& pages) { return pages.Reorder(order, blank); }) &&
        order.empty()) {
        PrepareBlankPaper(app);
    }
}

/// With Shift a copy of this page, and with Ctrl before it.
void NewPage(CKrwriteApp& app) {
    const bool copy = IsHeld(Qt::ShiftModifier);
    const bool before = IsHeld(Qt::ControlModifier);
    if (app.Doc().PageCount() >= NoteHeader::kMaxPages || (before && !app.Tell().Ask(MessageId::NewPageBefore))) {
        return;
    }
    const int current = app.Doc().GetCurrentPage();
    const int position = before ? current : current + 1;
    const bool made = Arrange(app, position, [&](PageArrangement& pages) {
        return copy ? pages.InsertCopy(position, current) : pages.InsertBlank(position, BlankLike(app.Doc().Values()));
    });
    if (made && copy) {
        app.Tell().Confirm(app.Tell().Text(MessageId::PageCopied, current + (before ? 2 : 1)));
    } else if (made) {
        PrepareBlankPaper(app);
    }
}

void DiscardPage(CKrwriteApp& app) {
    if (app.Tell().Ask(MessageId::DiscardPage)) {
        std::vector<int> order = PresentOrder(app.Doc());
        std::erase(order, app.Doc().GetCurrentPage());
        Reorder(app, order, app.Doc().GetCurrentPage());
    }
}

void ShowPageList(CKrwriteApp& app, bool reorder) {
    if (!app.LeavePage()) {
        return;
    }
    app.StopAllMedia(true);
    app.Refresh();
    CKrwriteDoc& document = app.Doc();
    const CPageListDlg::Options options{.pageCount = document.PageCount(),
                                        .currentPage = document.GetCurrentPage(),
                                        .reorder = reorder,
                                        .threeRows = app.Env().settings.SizeMode != SizeMode::Small};
    PageThumbnails thumbnails(app.Env(), document.Store(), document.FrontMatter().fonts);
    const std::optional<PageListResult> chosen =
        CPageListDlg(app.Tell(), options, [&](int page) { return thumbnails.Render(page); }).Run();
    if (chosen && chosen->order != PresentOrder(document)) {
        Reorder(app, chosen->order, chosen->position);
    } else if (chosen && chosen->position != document.GetCurrentPage()) {
        app.GoToPage(chosen->position);
    }
}

void ChangePage(CKrwriteApp& app) {
    if (app.Env().desk.AtStart().editer.pageThumbnailDsp) {
        ShowPageList(app, false);
        return;
    }
    const int current = app.Doc().GetCurrentPage();
    const int page = CJumpPageDlg(app.Tell(), current, app.Doc().PageCount()).Run().value_or(current);
    if (page != current) {
        app.GoToPage(page);
    }
}

void MovePage(CKrwriteApp& app) {
    if (app.Env().desk.AtStart().editer.pageThumbnailDsp) {
        ShowPageList(app, true);
        return;
    }
    const int current = app.Doc().GetCurrentPage();
    const int position = CPageNumberDlg(app.Tell(), current, app.Doc().PageCount()).Run().value_or(current);
    if (position != current) {
        std::vector<int> order = PresentOrder(app.Doc());
        std::erase(order, current);
        order.insert(order.begin() + position, current);
        Reorder(app, order, current);
    }
}

/// The other note is read whole before a page of this one moves.
void AddNotePages(CKrwriteApp& app) {
    CKrwriteDoc& document = app.Doc();
    if (!CheckStored(app.Tell(), document.Store(), document.SavePageText())) {
        return;
    }
    const CEditorPaths& paths = app.Env().paths;
    const NoteFolders folders{paths.NoteFolder, ReadSessionFile(paths.SessionFile()).noteFolder, paths.MailAddress};
    const std::optional<NoteToAdd> chosen = CAddNoteDlg(app.Tell(), folders).Run();
    if (!chosen) {
        return;
    }
    const desktop::WaitCursor waiting;
    const int position = document.GetCurrentPage() + (chosen->beforeCurrentPage ? 0 : 1);
    PageArrangement arrangement(document.Store(), document.PageCount());
    LoadResult read = ReadNoteFile(chosen->file, arrangement.Incoming(), {document.FrontMatter().fonts, position});
    const int count = read.front.header.PageCount();
    if (read.error != LoadError::None) {
        app.Tell().ReportFileError(chosen->file, read.reason);
    } else if (document.PageCount() + count > NoteHeader::kMaxPages) {
        read.error = LoadError::TooManyWhenAdded;
    } else {
        Arrange(app, arrangement, document.GetCurrentPage(),
                [&](PageArrangement& pages) { return pages.InsertIncoming(position, count); });
    }
    ShowLoadError(app.Tell(), read);
}

}  // namespace

void BindArrangeCommands(CKrwriteApp& app) {
    CommandSet& commands = app.Commands();
    commands.Bind(Command::NewPage, [&app] { NewPage(app); });
    commands.Bind(Command::DiscardPage, [&app] { DiscardPage(app); });
    commands.Bind(Command::ChangePage, [&app] { ChangePage(app); });
    commands.Bind(Command::PageOrder, [&app] { MovePage(app); });
    commands.Bind(Command::AddNote, [&app] { AddNotePages(app); });
}

}  // namespace kuralim::editor
