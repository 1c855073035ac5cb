#pragma once

#include <map>
#include <vector>

#include "client/shell/handoff/companion.h"
#include "client/shell/link/server_link.h"
#include "client/shell/state/session.h"
#include "formats/desk_settings.h"

namespace kuralim::client {

class WindowFrame;

/// What the screens of the client share. The application owns the one instance and hands it down.
struct ClientState {
    /// Loads the settings. The link reports its failures in the network error box.
    ClientState();
    /// Deletes the remembered temporary files.
    ~ClientState();
    ClientState(const ClientState&) = delete;
    ClientState& operator=(const ClientState&) = delete;

    /// As the client started, with what this account remembers; the settings dialog reads it again.
    DeskSettings settings;
    /// KRDESKCL.INI itself, for the drawing tools and the choosers, which read some keys at the moment of use.
    DeskSettingsSource desk;
    Session session;
    ServerLink link;

    SizeMode sizeMode = SizeMode::Small;
    /// The open windows that follow the size mode; each enters and removes itself.
    std::vector<WindowFrame*> frames;

    Path noteRoot;
    Path currentNoteFolder;
    /// By drive letter: the folder that the drive chooser showed last.
    std::map<char, Path> driveFolders;

    Companion viewer;
    Companion editor;
    bool viewerFullScreen = false;

    /// By board name: the server's update stamp at the time when the board's cached post list was fetched.
    std::map<Sjis, Sjis> boardStamps;
    /// How a teacher last left the check box that files a database entry under the note's author.
    bool filesUnderNoteAuthor = false;
    /// Where the map's picture chooser was last.
    Path pictureChooserFolder;

    /// Enters the note folder of `session` and forgets what belonged to the user before.
    void BeginSession();

    bool UsesKanji() const { return settings.system.school >= 2; }
    Sjis Word(const Sjis& hiragana, const Sjis& kanji) const { return UsesKanji() ? kanji : hiragana; }
    Sjis ConfirmCaption() const { return Word("確認(かくにん)", "確認"); }

    /// The current note folder below the note root; empty in the root.
    Sjis NoteSubfolder() const;

    /// Deleted when the program ends. A file that screens open again and again is listed once.
    void RememberTempFile(const Path& file);

private:
    std::vector<Path> m_tempFiles;
};

}  // namespace kuralim::client
