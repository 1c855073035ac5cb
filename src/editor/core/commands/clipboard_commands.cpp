#include <QClipboard>
#include <QGuiApplication>

#include "desktop/clipboard.h"
#include "editor/core/commands/commands.h"
#include "editor/core/krwrite_app.h"
#include "editor/dialogs/clipboard_text.h"

namespace kuralim::editor {
namespace {

bool IsDrawing(CKrwriteApp& app) {
    return app.Doc().GetMode() == EditMode::Draw;
}

void OpenCopyMenu(CKrwriteApp& app) {
    const bool canPaste = desktop::ClipboardHasPicture() || desktop::ClipboardHasMetafile() ||
                          (!IsDrawing(app) && (desktop::ClipboardHasStyledText() || desktop::ClipboardHasText()));
    app.Commands().SetEnabled(Command::ViewClipboard, canPaste);
    app.Commands().SetEnabled(Command::Paste, canPaste);
    app.Frame().PopupToolMenu(Command::CopyMenu);
}

void ViewClipboard(CKrwriteApp& app) {
    const auto findPicture = [&app](int clip) { return app.Doc().Objects().Files().FindClip(CellKind::Picture, clip); };
    choosers::CClipboardViewDlg(&app.Frame(), MakeClipboardTextPainter(findPicture), IsDrawing(app)).Run();
}

Sjis PlainTextOf(const Cells& cells) {
    Sjis text;
    for (const CellRecord& cell : cells) {
        if (cell.IsCharacter()) {
            text.AppendCode(cell.Code());
        } else if (cell.kind == CellKind::RowEnd) {
            text += "\r\n";
        }
    }
    return text;
}

void CopySelection(CKrwriteApp& app, bool cut) {
    TextEditor& text = app.Doc().Text();
    const FlowText clip = RequireSelection(app) ? text.CollectRecords() : FlowText();
    if (clip.cells.empty()) {
        return;
    }
    desktop::PutOnClipboard({.text = PlainTextOf(clip.cells)});
    if (cut) {
        text.TakeUndoSnapshot();
        text.DeleteSelection();
    }
}

void PasteFromClipboard(CKrwriteApp& app) {
    TextEditor& text = app.Doc().Text();
    text.History().RestartCounter();
    text.InsertText(desktop::ClipboardText());
}

}  // namespace

void BindClipboardCommands(CKrwriteApp& app) {
    CommandSet& commands = app.Commands();
    paint::CPaintCanvas& tools = app.Tools();
    commands.Bind(Command::CopyMenu, [&app] { OpenCopyMenu(app); });
    commands.Bind(Command::ViewClipboard, [&app] { ViewClipboard(app); });
    commands.Bind(Command::Cut, [&] { IsDrawing(app) ? tools.CutToClipboard() : CopySelection(app, true); });
    commands.Bind(Command::Copy, [&] { IsDrawing(app) ? tools.CopyToClipboard() : CopySelection(app, false); });
    commands.Bind(Command::Paste, [&] { IsDrawing(app) ? tools.PasteFromClipboard() : PasteFromClipboard(app); });

    // A pasted stamp follows the clipboard until another tool is chosen.
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &app.View(), [&] {
        if (IsDrawing(app) && tools.IsPastePending()) {
            tools.PasteFromClipboard();
        }
    });
}

}  // namespace kuralim::editor
