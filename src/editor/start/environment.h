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

/// See docs/settings/editor.md.
struct CEditorSettings {
    int GridWidth = 10;
    int UndoTextMode = 20;
    int WordUndoCount = 0;
    /// The note keeps its stored author.
    bool UserChangeFlag = false;
    bool IsNewNote = false;
    bool ImageCompression = true;
    int ColorCompression = 16;
    int JpegCompressQuality = 75;
    bool ToolBarTips = true;
    bool ColorTips = true;
    bool MenuDispChange = false;
    WordingLevel Level = WordingLevel::Elementary;
    int DefaultFontLevel = 0;
    bool AutoDakuon = false;
    bool EnterMark = true;
    bool PNGSelect = true;
    bool PageThumbnailDsp = true;
    /// How pages are drawn, as DeskSettings reads it.
    DeskSettings::Drawing Drawing;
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
    CEditorSettings settings;
    CEditorIdentity identity;
    /// For a note that has none of its own.
    NoteFonts fonts;

    Profile ClientIni() const { return Profile(paths.ClientIniPath); }
    /// The client settings file as it is now; some keys count each time they are needed.
    DeskSettings Desk() const { return DeskSettings::Read(ClientIni()); }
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
