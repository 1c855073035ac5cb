#pragma once

#include <string>
#include <vector>

#include "base/path.h"

namespace kuralim::editor {

/// What the note answers.
enum class ReplyKind { None, Board, Database, Mail };

/// How the note being answered comes into the reply.
enum class ReplySource {
    None,
    Quote,     ///< Its text, each paragraph behind a ">".
    Original,  ///< All of it.
};

struct CommandLine {
    ReplyKind replyKind = ReplyKind::None;        ///< -B, -D, -M
    ReplySource replySource = ReplySource::None;  ///< -C, -O
    bool startImeOpen = false;                    ///< -J
    bool existingNote = false;                    ///< -N1
    bool hiddenStart = false;                     ///< -R
    bool keepAuthor = false;                      ///< -U
    bool startChanged = false;                    ///< -W
    Path notePath;                                ///< Empty when the editor was started by hand.
    Sjis title;
};

/// Switches, then the note's path, then the words of its title. `arguments` are UTF-8, without the program's name.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace kuralim::editor
