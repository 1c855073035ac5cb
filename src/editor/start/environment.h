#pragma once

#include "base/profile.h"
#include "editor/start/command_line.h"
#include "formats/client_files.h"
#include "formats/desk_settings.h"
#include "formats/note/note.h"
#include "formats/wording.h"

namespace kuralim::editor {

/// The section of KRDESKCL.INI and KRDCUSER.INI that holds the editor's keys, in the spelling that schools have.
inline constexpr char kEditorSection[] = "Editer";

struct CEditorPaths {
    Path NotePath;
    Path NoteFolder;
    Path ClientIniPath;
    Path TempFolder;
    Path MailAddress;
    Path UserFolder;
    /// Everyone's folder; empty when the school has none.
    Path SharedFolder;

    Path SessionFile() const { return SessionFileIn(TempFolder); }
    /// What the paint tools remember for the last user.
    Path OwnIniPath() const { return TempFolder / "KRWRITE.INI"; }
};

/// What the editor makes of its settings with the command line and the session; the keys themselves are those of
/// `Environment::desk`. See docs/settings/editor.md.
struct CEditorSettings {
    /// The note keeps its stored author.
    bool UserChangeFlag = false;
    bool IsNewNote = false;
    /// [Editer] ColorCompression, or the editor's own default.
    int ColorCompression = 16;
    /// From the user's KRDCUSER.INI.
    bool ToolBarTips = true;
    bool ColorTips = true;
    WordingLevel Level = WordingLevel::Elementary;
    /// [Editer] DefaultFontSize of the user's grade.
    int DefaultFontLevel = 0;
    kuralim::SizeMode SizeMode = kuralim::SizeMode::Small;
};

/// The user at this PC, as the session file names them.
struct CEditorIdentity {
    Sjis organisation;
    Sjis telephone;
    Sjis userName;
    Sjis userId;
    /// Grade, class and seat.
    Sjis classId;
    Sjis className;

    /// The first digit of the class id, which picks the settings that go by grade.
    Sjis Grade() const { return classId.Left(1); }
    /// Makes this user the note's author.
    void Sign(NoteHeader& header) const;
};

/// All that is settled when the editor starts.
struct Environment {
    CommandLine start;
    CEditorPaths paths;
    /// KRDESKCL.INI.
    DeskSettingsSource desk;
    CEditorSettings settings;
    CEditorIdentity identity;
    /// For a note that has none of its own.
    NoteFonts fonts;

    Profile ClientIni() const { return desk.File(); }
    /// The header of a new note.
    NoteHeader GetHeaderTemplate() const;
};

struct StartResult {
    Environment environment;
    /// The message that ends the start, and the file that it names.
    std::optional<MessageId> failure;
    Path failedFile;
};

/// Reads the settings and the session. Started by hand, the editor makes up a session and works on TEST.NTD.
StartResult LoadSettings(const CommandLine& start);

}  // namespace kuralim::editor
