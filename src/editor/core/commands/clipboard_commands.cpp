#include <QClipboard>
#include <QGuiApplication>

#include "base/files.h"
#include "desktop/clipboard.h"
#include "devices/video_bar.h"
#include "editor/core/commands/commands.h"
#include "editor/core/commands/insertion.h"
#include "editor/core/krwrite_app.h"
#include "editor/core/text/clip_format.h"
#include "editor/dialogs/clipboard_text.h"
#include "pictures/bmp.h"
#include "pictures/drawing.h"
#include "pictures/picture.h"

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

/// Copies the objects' files to their clip names, and gives the cells those numbers.
bool CopyObjectsToClip(const ObjectFiles& files, Cells& cells) {
    int pictures = 0;
    int others = 0;
    for (CellRecord& cell : cells) {
        if (!cell.IsObject()) {
            continue;
        }
        const int number = cell.kind == CellKind::Picture ? pictures++ : others++;
        if (number > UINT8_MAX || !files.CopyToClip(cell, number)) {
            return false;
        }
        cell.text = ObjectCell(cell.kind, number).text;
    }
    return true;
}

void CopySelection(CKrwriteApp& app, bool cut) {
    TextEditor& text = app.Doc().Text();
    FlowText clip = RequireSelection(app) ? text.CollectRecords() : FlowText();
    if (clip.cells.empty()) {
        return;
    }
    if (!CopyObjectsToClip(app.Doc().Objects().Files(), clip.cells)) {
        app.Tell().Confirm(MessageId::CopyFailed);
        return;
    }
    desktop::PutOnClipboard({.text = PlainTextOf(clip), .styledText = BuildClipboardData(clip)});
    if (cut) {
        // Only what went to the clipboard leaves the page; rows beyond its edge move up instead.
        const TextGrid& grid = text.Grid();
        const GridPos start = text.Caret().NormalizeSelection().start;
        text.Caret().Select({start, grid.PositionOf(grid.IndexOf(start) + clip.cells.size())});
        text.TakeUndoSnapshot();
        text.DeleteSelection();
    }
}

/// The text changes last, so a failure leaves nothing but files that no cell refers to.
void PasteStyledText(CKrwriteApp& app, const FlowText& clip) {
    TextEditor& text = app.Doc().Text();
    std::optional<FlowText> pasted = WithListsOf(text.Grid().Text(), clip);
    if (!pasted) {
        app.Tell().Confirm(MessageId::PageFull);
        return;
    }
    for (CellRecord& cell : pasted->cells) {
        if (!cell.IsObject()) {
            continue;
        }
        const ObjectFiles::Added added = app.Doc().Objects().Files().PasteFromClip(cell.kind, FileNumberOf(cell));
        if (!CheckAdded(app, added)) {
            return;
        }
        cell.text = added.cell.text;
    }
    text.TakeUndoSnapshot();
    text.InsertClip(*pasted);
}

/// It takes the style and the colour of the character before it.
void PastePlainText(CKrwriteApp& app) {
    TextEditor& text = app.Doc().Text();
    const TextSelection& caret = text.Caret();
    const GridPos start = caret.IsSelectionActive() ? caret.NormalizeSelection().start : caret.GetCaretCell();
    CellRecord before = text.Grid().CellAt({start.column - 1, start.row});
    if (start.column == 0 && start.row > 0 && !text.Grid().RowCells(start.row - 1).empty()) {
        before = text.Grid().RowCells(start.row - 1).back();
    }
    CellRecord look{.colour = static_cast<std::uint8_t>(app.Doc().Values().TextColourIndex())};
    if (before.IsCharacter()) {
        look = {.style = before.style, .colour = before.colour};
    }
    text.TakeUndoSnapshot();
    text.InsertClipCells(TextToClipCells(desktop::ClipboardText(), look));
}

/// An empty `file` stands for a picture that could not be made.
void PastePicture(CKrwriteApp& app, const Sjis& extension, const Bytes& file) {
    if (!RequireRoomFor(app, CellKind::Picture)) {
        return;
    }
    const auto write = [&](const Path& target) { return file.empty() ? Status::Damaged() : ReplaceFile(target, file); };
    if (const ObjectFiles::Added added = app.Doc().Objects().Files().Add(CellKind::Picture, extension, write)) {
        app.Doc().Text().History().RestartCounter();
        InsertObject(app, added);
    } else {
        app.Tell().Confirm(MessageId::CannotPastePicture);
    }
}

Bytes AsFittedBmp(const QImage& image) {
    const QSize fitted = desktop::FitInto320x240(image.size()).expandedTo({1, 1});
    const pictures::Dib dib =
        pictures::DibFromDC(image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return dib.IsEmpty() ? Bytes() : pictures::EncodeBmp(dib);
}

void PasteFromClipboard(CKrwriteApp& app) {
    if (const std::optional<FlowText> clip = ParseClipboardData(desktop::ClipboardStyledText())) {
        PasteStyledText(app, *clip);
    } else if (desktop::ClipboardHasText()) {
        PastePlainText(app);
    } else if (const Bytes metafile = desktop::ClipboardMetafile(); !metafile.empty()) {
        PastePicture(app, ".EMF", pictures::GetMetafileSize(metafile) ? metafile : Bytes());
    } else if (const QImage image = desktop::ClipboardPicture(); !image.isNull()) {
        PastePicture(app, ".BMP", AsFittedBmp(image));
    }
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
