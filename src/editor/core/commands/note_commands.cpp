#include <QShortcut>

#include "editor/core/commands/commands.h"
#include "editor/core/krwrite_app.h"
#include "editor/core/objects/object_tools.h"
#include "editor/dialogs/title_dialog.h"

namespace kuralim::editor {
namespace {

/// A new note that gets no title is not written.
void AskTitle(CKrwriteApp& app) {
    const Sjis current = app.Doc().GetHeader().Title();
    CNoteTitleDlg dialog(app.Tell(), current);
    paint::CSymbolPaletteDlg& symbols = app.Symbols();
    if (symbols.HasSymbols()) {
        dialog.OfferSymbols([&symbols] { symbols.Toggle(); });
    }
    symbols.SetTarget(dialog.TitleField());
    const std::optional<Sjis> title = dialog.Run();
    symbols.SetTarget(app.View());
    if (title) {
        app.Doc().SetNoteTitle(*title);
    } else if (current.empty() && app.Env().settings.IsNewNote) {
        app.Abandon();
    }
}

void AddShortcut(CKrwriteApp& app, QKeyCombination keys, Command command) {
    new QShortcut(QKeySequence(keys), &app.Frame(), [&app, command] {
        if (app.Doc().IsNoteLoaded() && app.Doc().GetMode() != EditMode::Read) {
            app.Commands().Run(command);
        }
    });
}

}  // namespace

void BindCommands(CKrwriteApp& app) {
    BindNoteCommands(app);
    BindTextCommands(app);
    BindPageCommands(app);
    BindArrangeCommands(app);
    BindLinkCommands(app);
    BindFolderCommands(app);
    BindMediaCommands(app);
    BindClipboardCommands(app);
    BindDrawCommands(app);
}

void BindNoteCommands(CKrwriteApp& app) {
    CommandSet& commands = app.Commands();
    for (const auto& [command, mode] :
         {std::pair(Command::Write, EditMode::Write), std::pair(Command::Draw, EditMode::Draw),
          std::pair(Command::Read, EditMode::Read)}) {
        commands.Bind(command, [&app, mode = mode] {
            app.SetMode(mode);
            if (app.Doc().GetMode() == EditMode::Draw && PlaceEditedPicture(app)) {
                app.SetMode(EditMode::Write);
            }
            app.Frame().ShowState(app.Doc());  // The click has checked the button, even if the mode stays.
        });
    }
    commands.Bind(Command::Undo, [&app] { app.Doc().Undo(); });
    commands.Bind(Command::End, [&app] { app.Frame().close(); });
    commands.Bind(Command::NoteTitle, [&app] { AskTitle(app); });
    commands.Bind(Command::HideJumpTargets, [&app] {
        app.Doc().ChangeHeader([](NoteHeader& header) { header.SetHidesJumpTargets(!header.HidesJumpTargets()); });
    });

    AddShortcut(app, Qt::CTRL | Qt::Key_A, Command::SelectAll);
    AddShortcut(app, Qt::CTRL | Qt::Key_C, Command::Copy);
    AddShortcut(app, Qt::CTRL | Qt::Key_X, Command::Cut);
    AddShortcut(app, Qt::CTRL | Qt::Key_V, Command::Paste);
    AddShortcut(app, Qt::CTRL | Qt::Key_Z, Command::Undo);
}

}  // namespace kuralim::editor
