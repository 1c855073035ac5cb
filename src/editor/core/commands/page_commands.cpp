#include "editor/core/commands/commands.h"
#include "editor/core/krwrite_app.h"
#include "editor/core/objects/object_tools.h"
#include "editor/dialogs/page_button_dialogs.h"
#include "paint/dialogs/color_dialogs.h"

namespace kuralim::editor {
namespace {

/// With Ctrl held, a horizontal page turns into manuscript paper.
void ToggleVerticalWriting(CKrwriteApp& app) {
    CKrwriteDoc& document = app.Doc();
    WritingMode mode = WritingMode::Vertical;
    if (document.Values().writingMode != WritingMode::Horizontal) {
        mode = WritingMode::Horizontal;
    } else if (IsHeld(Qt::ControlModifier) && app.Env().desk.Now().editer.genkoMode) {
        mode = WritingMode::Manuscript;
    }
    // What the other direction pushes past the page's edge, the note would lose without a word.
    if (!document.Text().FitsInWritingMode(mode)) {
        app.Tell().Confirm(MessageId::PageFull);
        return;
    }
    if (mode == WritingMode::Manuscript) {
        if (!app.Tell().Ask(MessageId::ManuscriptReplacesDrawing)) {
            return;
        }
        document.Drawing().MakeManuscriptPaper();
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

void SetUpNextButton(CKrwriteApp& app) {
    CKrwriteDoc& document = app.Doc();
    const PageValues& now = document.Values();
    const NextPageSettings before{now.autoSeconds, now.autoPage, now.hideNext,
                                  (now.musicRepeat & NoteMusic::kTurnPageAtEnd) != 0};
    const std::optional<NextPageSettings> after =
        CNextPageButtonDlg(app.Tell(), before, document.GetCurrentPage(), document.PageCount()).Run();
    if (after) {
        document.ChangeValues([&](PageValues& values) {
            values.autoSeconds = after->seconds;
            values.autoPage = after->targetPage;
            values.hideNext = after->hidden;
            if (!after->turnsAfterMusic) {
                values.musicRepeat &= NoteMusic::kCountMask;
            }
        });
    }
}

void SetUpPreviousButton(CKrwriteApp& app) {
    if (const std::optional<bool> hidden = CPrevPageButtonDlg(&app.Frame(), app.Doc().Values().hidePrevious).Run()) {
        app.Doc().ChangeValues([&](PageValues& values) { values.hidePrevious = *hidden; });
    }
}

/// While editing, Ctrl asks for the button's settings instead of turning the page.
void OnPageButton(CKrwriteApp& app, int step, void (*setUp)(CKrwriteApp&)) {
    const EditMode mode = app.Doc().GetMode();
    if (mode != EditMode::Read && IsHeld(Qt::ControlModifier)) {
        if (app.Env().desk.Now().editer.buttonShow) {
            setUp(app);
        }
    } else if (app.GoToPage(app.Doc().GetCurrentPage() + step) && mode == EditMode::Draw) {
        PlaceEditedPicture(app);
    }
}

}  // namespace

void BindPageCommands(CKrwriteApp& app) {
    CommandSet& commands = app.Commands();
    commands.Bind(Command::PreviousPage, [&app] { OnPageButton(app, -1, SetUpPreviousButton); });
    commands.Bind(Command::NextPage, [&app] { OnPageButton(app, 1, SetUpNextButton); });
    commands.Bind(Command::BackgroundColour, [&app] { ChangeBackgroundColour(app); });
    commands.Bind(Command::VerticalWriting, [&app] { ToggleVerticalWriting(app); });
}

}  // namespace kuralim::editor
