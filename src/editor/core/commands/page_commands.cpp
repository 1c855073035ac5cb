#include "editor/core/commands/commands.h"
#include "editor/core/krwrite_app.h"
#include "editor/dialogs/page_number_dialog.h"
#include "imaging/paint/dialogs/color_dialogs.h"

namespace kuralim::editor {
namespace {

/// With Ctrl held, a horizontal page turns into manuscript paper.
void ToggleVerticalWriting(CKrwriteApp& app) {
    CKrwriteDoc& document = app.Doc();
    WritingMode mode = WritingMode::Vertical;
    if (document.Values().writingMode != WritingMode::Horizontal) {
        mode = WritingMode::Horizontal;
    } else if (IsHeld(Qt::ControlModifier) && app.Env().ClientIni().IsOn(kEditorSection, "GenkoMode", true)) {
        if (!app.Tell().Ask(MessageId::ManuscriptReplacesDrawing)) {
            return;
        }
        document.Drawing().MakeManuscriptPaper();
        mode = WritingMode::Manuscript;
    }
    document.ChangeValues([mode](PageValues& values) { values.writingMode = mode; });
}

void ChangeBackgroundColour(CKrwriteApp& app) {
    CKrwriteDoc& document = app.Doc();
    if (document.HasDrawing() && !app.Tell().Ask(MessageId::BackColourReplacesDrawing)) {
        return;
    }
    paint::CBackColorDlg dialog(&app.Frame(), app.Tools().Colors(), app.Tell().Words());
    if (const std::optional<pictures::Color> colour = dialog.Run(document.Values().colours.paper.Bgr())) {
        CheckStored(app.Tell(), document.Store(), document.ChangeBackgroundColour(NoteColour::FromBgr(*colour)));
    }
}

void ChangePage(CKrwriteApp& app) {
    const int current = app.Doc().GetCurrentPage();
    if (const std::optional<int> page = CJumpPageDlg(app.Tell(), current, app.Doc().PageCount()).Run();
        page && *page != current) {
        app.GoToPage(*page);
    }
}

}  // namespace

void BindPageCommands(CKrwriteApp& app) {
    CommandSet& commands = app.Commands();
    commands.Bind(Command::PreviousPage, [&app] { app.GoToPage(app.Doc().GetCurrentPage() - 1); });
    commands.Bind(Command::NextPage, [&app] { app.GoToPage(app.Doc().GetCurrentPage() + 1); });
    commands.Bind(Command::ChangePage, [&app] { ChangePage(app); });
    commands.Bind(Command::BackgroundColour, [&app] { ChangeBackgroundColour(app); });
    commands.Bind(Command::VerticalWriting, [&app] { ToggleVerticalWriting(app); });
}

}  // namespace kuralim::editor
