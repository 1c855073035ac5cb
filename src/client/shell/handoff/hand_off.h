#pragma once

#include <string>
#include <vector>

#include "base/path.h"

class QWidget;

// Handing notes to the viewer and the editor. Both report back to the screen through its `OnCommand`.
namespace kuralim::client {

struct ClientState;

using Switches = std::vector<std::string>;

/// Adds the switch for the viewer's display mode.
bool StartViewer(ClientState& state, const Path& note, Switches switches = {});

/// Adds "-J" while the input method is open.
bool StartEditor(ClientState& state, const Path& note, Switches switches, const Sjis& title = {});

enum class ReplyKind { Board, Mail, Database };
enum class ReplyStart { Empty, QuotedText, WholeNote };

struct ReplyChoice {
    Sjis title;
    bool titleChanged = false;
    ReplyStart start = ReplyStart::Empty;
};

/// Starts the editor on a new note in the current note folder, which is `state.editor.LastNote()` from then on. An
/// editor that is already running is brought forward instead.
bool StartReplyEditor(ClientState& state, ReplyKind kind, const ReplyChoice& choice);

/// Whether the viewer or the editor has this note open, or a note in this folder. Neither holds its file locked, and
/// the editor saves to the path that it was given.
bool IsInUse(ClientState& state, const Path& noteOrFolder);

/// Brings the viewer forward, or else the editor. False when neither runs.
bool RaiseViewerOrEditor(ClientState& state);

/// For when the viewer has closed.
void RaiseEditorOrScreen(QWidget& screen, ClientState& state);

/// Closes the viewer. While the editor runs, says `stillWriting`, brings the editor forward and gives false.
bool MayLeaveScreen(QWidget& screen, ClientState& state, const Sjis& stillWriting);

}  // namespace kuralim::client
