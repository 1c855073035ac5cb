#include "choosers/folder_listing.h"
#include "choosers/picture_chooser.h"
#include "desktop/application.h"
#include "editor/core/commands/commands.h"
#include "editor/core/commands/insertion.h"
#include "editor/core/krwrite_app.h"
#include "editor/core/objects/object_tools.h"
#include "editor/dialogs/media_option_dialogs.h"
#include "editor/dialogs/sound_chooser.h"

namespace kuralim::editor {
namespace {

using PictureMode = choosers::CPictureChooserDlg::Mode;
using SoundMode = CSoundChooserDlg::Mode;

/// Empty when there is nothing to insert, here and below.
Path ChoosePicture(CKrwriteApp& app, PictureMode mode) {
    choosers::CPictureChooserDlg chooser(app.Folders(), &app.Frame(), mode);
    chooser.Run();
    return chooser.GetChosenFile();
}

Path ChooseSound(CKrwriteApp& app, SoundMode mode) {
    CSoundChooserDlg chooser(app.Folders(), &app.Frame(), mode,
                             [&app](const ObjectTool& tool) { return RunChooserTool(app, tool); });
    chooser.Run();
    return chooser.GetChosenFile();
}

void OnBackgroundPicture(CKrwriteApp& app) {
    CKrwriteDoc& document = app.Doc();
    if (document.HasDrawing() && !app.Tell().Ask(MessageId::BackPictureReplacesDrawing)) {
        return;
    }
    if (const Path file = ChoosePicture(app, PictureMode::Picture); !file.empty()) {
        const desktop::WaitCursor waiting;
        if (const std::optional<MessageId> failure = document.LoadBackgroundPicture(file)) {
            app.Tell().Confirm(app.Tell().Text(*failure, file));
        }
    }
}

void OnBackgroundMusic(CKrwriteApp& app) {
    CKrwriteDoc& document = app.Doc();
    ObjectFiles& files = document.Objects().Files();
    if (!files.Music().empty()) {
        if (CheckStored(app.Tell(), document.Store(), files.Delete(StoreFile::Music))) {
            document.ChangeValues([](PageValues& values) { values.musicRepeat = 0; });
        }
        return;
    }
    const Path file = ChooseSound(app, SoundMode::BackgroundMusic);
    if (file.empty()) {
        return;
    }
    CMusicRepeatDlg question(&app.Frame(), app.Env().desk.Now(), document.GetCurrentPage(), document.PageCount());
    if (const std::optional<std::uint8_t> repeat = question.Run()) {
        SetBackgroundMusic(app, file, *repeat);
    }
}

void OnInsertText(CKrwriteApp& app) {
    if (!RequireRoomFor(app, CellKind::Picture)) {
        return;
    }
    if (const Path file = ChoosePicture(app, PictureMode::Text); !file.empty()) {
        InsertTextFile(app, file);
    }
}

void OnInsertPicture(CKrwriteApp& app) {
    if (!RequireRoomFor(app, CellKind::Picture)) {
        return;
    }
    if (const Path file = ChoosePicture(app, PictureMode::Picture); !file.empty()) {
        InsertFile(app, file);
    }
}

void OnInsertSound(CKrwriteApp& app) {
    if (!RequireRoomFor(app, CellKind::Sound) || !RequireRoomFor(app, CellKind::Midi)) {
        return;
    }
    if (const Path file = ChooseSound(app, SoundMode::SoundButton); !file.empty()) {
        InsertFile(app, file);
    }
}

void OnInsertVideo(CKrwriteApp& app) {
    if (!RequireRoomFor(app, CellKind::Movie)) {
        return;
    }
    const Path file = ChooseSound(app, SoundMode::Video);
    if (const std::optional<VideoInsertion> how = file.empty() ? std::nullopt : CVideoInsertDlg(&app.Frame()).Run()) {
        InsertFile(app, file, how->embedded ? InsertAs::VideoInPage : InsertAs::ItsKind, how->options);
    }
}

void OnInsertObject(CKrwriteApp& app) {
    if (!RequireRoomFor(app, CellKind::Other)) {
        return;
    }
    if (const Path file = ChooseSound(app, SoundMode::OtherButton); !file.empty()) {
        InsertFile(app, file, InsertAs::Button);
    }
}

/// Only pictures are taken.
void DropFile(CKrwriteApp& app, const Path& file, QPoint point) {
    const bool isPicture = choosers::KindOfFile(file, choosers::kEditorFolderOptions) == choosers::FileKind::Picture;
    if (!isPicture || !RequireRoomFor(app, CellKind::Picture)) {
        return;
    }
    TextEditor& text = app.Doc().Text();
    text.Caret().SetCaret(text.Grid().HitTest(point, false).value_or(text.Caret().GetCaretCell()));
    InsertFile(app, file);
}

}  // namespace

paint::PictureChoice ChooseStamp(CKrwriteApp& app) {
    using Kind = paint::PictureChoice::Kind;
    choosers::CPictureChooserDlg chooser(app.Folders(), &app.Frame(), PictureMode::Stamp);
    switch (chooser.Run()) {
    case choosers::Choice::File: return {Kind::File, chooser.GetChosenFile()};
    case choosers::Choice::Scanner: return {Kind::Scanner};
    case choosers::Choice::Cancelled: break;
    }
    return {};
}

void BindMediaCommands(CKrwriteApp& app) {
    CommandSet& commands = app.Commands();
    commands.Bind(Command::BackgroundPicture, [&app] { OnBackgroundPicture(app); });
    commands.Bind(Command::BackgroundMusic, [&app] { OnBackgroundMusic(app); });
    commands.Bind(Command::InsertText, [&app] { OnInsertText(app); });
    commands.Bind(Command::InsertPicture, [&app] { OnInsertPicture(app); });
    commands.Bind(Command::InsertSound, [&app] { OnInsertSound(app); });
    commands.Bind(Command::InsertVideo, [&app] { OnInsertVideo(app); });
    commands.Bind(Command::InsertObject, [&app] { OnInsertObject(app); });
    LoadObjectTools(app);
    app.View().hooks.dropFile = [&app](const Path& file, QPoint point) { DropFile(app, file, point); };
}

}  // namespace kuralim::editor
