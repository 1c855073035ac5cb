#include "editor/core/commands/commands.h"
#include "editor/core/krwrite_app.h"
#include "editor/core/text/jump_links.h"
#include "editor/dialogs/jump_targets.h"
#include "editor/messages/message_dialogs.h"

namespace kuralim::editor {
namespace {

/// Empty when the selection holds nothing but row ends and blank places.
CellSpan SelectedCells(const TextEditor& text) {
    const std::optional<GridRange> range = text.Caret().TrimmedRange();
    return range ? CellSpan{text.Grid().IndexOf(range->start), text.Grid().IndexOf(range->end)} : CellSpan();
}

void ReplaceText(TextEditor& text, const FlowText& changed) {
    text.Caret().Drop();
    if (changed != text.Grid().Text()) {
        text.TakeUndoSnapshot();
        text.Change([&](FlowText& page) { page = changed; });
    }
}

void AttachJump(CKrwriteApp& app) {
    if (!RequireSelection(app)) {
        return;
    }
    CKrwriteDoc& document = app.Doc();
    const FlowText page = document.Text().Grid().Text();
    const CellSpan span = SelectedCells(document.Text());
    if (!SelectionHasLinkableCells(page, span)) {
        app.Tell().Confirm(MessageId::CannotLinkButton);
        return;
    }
    const JumpSelection selection{.text = GetSelectedText(page, span),
                                  .textToPageEnd = GetSelectedText(page, {span.begin, page.cells.size()}, "\r"),
                                  .link = GetSelectionLink(page, span),
                                  .currentPage = document.GetCurrentPage(),
                                  .pageCount = document.PageCount(),
                                  .showsAnyTarget = app.Env().desk.Now().editer.noteJumpUrl};
    CJumpTargetDlg(app.Tell(), selection, [&](const JumpLink& link) {
        FlowText linked = page;
        const LinkResult result = SetSelectionLink(linked, span, link);
        if (result == LinkResult::Linked) {
            ReplaceText(document.Text(), linked);
        }
        return result;
    }).Run();
    app.Refresh();
}

void RemoveJump(CKrwriteApp& app) {
    if (RequireSelection(app)) {
        TextEditor& text = app.Doc().Text();
        FlowText unlinked = text.Grid().Text();
        RemoveSelectionLink(unlinked, SelectedCells(text));
        ReplaceText(text, unlinked);
        app.Refresh();
    }
}

CellRecord CellUnder(const TextGrid& grid, QPoint point) {
    const std::optional<GridPos> pos = grid.HitTest(point, false);
    return pos ? grid.CellAt(*pos) : CellRecord();
}

void FollowLink(CKrwriteApp& app, const CellRecord& cell) {
    if (cell.link < CellRecord::kFirstTarget) {
        app.GoToPage(cell.link - 1);
        return;
    }
    const Sjis target = TargetOf(app.Doc().Text().Grid().Text(), cell);
    if (IsWebTarget(target)) {
        desktop::OpenWebAddress(target);
    } else if (IsInformationTarget(target)) {
        CHintDlg(app.Tell(), app.Tell().Text(MessageId::JumpNeedsDatabase)).Show();
    } else if (!target.empty()) {
        app.Tell().Confirm(MessageId::CannotJumpInEditor);
    }
}

void PressButton(CKrwriteApp& app, const CellRecord& button) {
    app.Sounds().StopAll(true);
    const Path file = app.Doc().Objects().Files().GetFileName(button);
    const std::optional<CellKind> playAs =
        button.kind == CellKind::Other ? app.Launcher().OpenObject(file) : button.kind;
    const auto notPlayed = [&app] { app.Tell().Confirm(MessageId::NoPlaybackDevice); };
    if (playAs && !app.Sounds().Play(*playAs, file, &app.View(), notPlayed)) {
        notPlayed();
    }
}

void OnReadClick(CKrwriteApp& app, QPoint point) {
    const CellRecord cell = CellUnder(app.Doc().Text().Grid(), point);
    app.View().Tip().hide();
    if (IsLinkable(cell) && cell.link != 0) {
        FollowLink(app, cell);
    } else if (cell.IsObject() && cell.kind != CellKind::Picture && cell.kind != CellKind::Video) {
        PressButton(app, cell);
    }
}

void ShowLinkTip(CKrwriteApp& app, QPoint point) {
    const TextGrid& grid = app.Doc().Text().Grid();
    const Sjis tip = LinkTip(grid.Text(), CellUnder(grid, point), app.Doc().GetMode() == EditMode::Read);
    if (tip.empty()) {
        app.View().Tip().hide();
    } else {
        app.View().Tip().ShowTip(tip, point * app.View().GetZoom());
    }
}

}  // namespace

void BindLinkCommands(CKrwriteApp& app) {
    app.Commands().Bind(Command::AttachJump, [&app] { AttachJump(app); });
    app.Commands().Bind(Command::RemoveJump, [&app] { RemoveJump(app); });
    app.View().hooks.readClick = [&app](QPoint point) { OnReadClick(app, point); };
    app.View().hooks.hover = [&app](QPoint point) { ShowLinkTip(app, point); };
}

}  // namespace kuralim::editor
