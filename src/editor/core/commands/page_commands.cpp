#include "editor/core/commands/commands.h"
#include "editor/core/krwrite_app.h"
#include "editor/dialogs/page_number_dialog.h"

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
    commands.Bind(Command::VerticalWriting, [&app] { ToggleVerticalWriting(app); });
}

}  // namespace kuralim::editor
