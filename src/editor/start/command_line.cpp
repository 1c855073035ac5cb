#include "editor/start/command_line.h"

namespace kuralim::editor {
namespace {

constexpr std::size_t kMaxTitleBytes = 62;

/// The upper-case switch without its "-" or "/"; empty when the argument has another shape, as a path has.
Sjis SwitchOf(const std::string& argument) {
    if (!argument.starts_with('-') && !argument.starts_with('/')) {
        return {};
    }
    const Sjis name = Sjis::FromUtf8(argument.substr(1)).Upper();
    const bool takesCharacter = name[0] == 'N' || name[0] == 'U';
    return name.size() == 1 || (name.size() == 2 && takesCharacter) ? name : Sjis();
}

void TakeSwitch(const Sjis& name, CommandLine& line) {
    switch (name[0]) {
    case 'B': line.replyKind = ReplyKind::Board; break;
    case 'D': line.replyKind = ReplyKind::Database; break;
    case 'M': line.replyKind = ReplyKind::Mail; break;
    case 'C': line.replySource = ReplySource::Quote; break;
    case 'O': line.replySource = ReplySource::Original; break;
    case 'J': line.startImeOpen = true; break;
    case 'N': line.existingNote = line.existingNote || name[1] == '1'; break;
    case 'R': line.hiddenStart = true; break;
    case 'U': line.keepAuthor = true; break;
    case 'W': line.startChanged = true; break;
    default: break;
    }
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    auto argument = arguments.begin();
    for (; argument != arguments.end(); ++argument) {
        const Sjis name = SwitchOf(*argument);
        if (name.empty()) {
            break;
        }
        if (name[0] == 'U' && (name.size() > 1 || argument + 1 == arguments.end())) {
            argument = arguments.end();  // A malformed -U ends the line: no note is opened under the wrong author.
            break;
        }
        TakeSwitch(name, line);
    }
    if (line.replyKind == ReplyKind::None) {
        line.replySource = ReplySource::None;
    }
    if (argument != arguments.end() && *argument != "-" && *argument != "/") {
        line.notePath = Path::FromUtf8(*argument);
        std::vector<Sjis> words;
        while (++argument != arguments.end()) {
            words.push_back(Sjis::FromUtf8(*argument));
        }
        line.title = Join(words, " ").Left(kMaxTitleBytes);
    }
    return line;
}

}  // namespace kuralim::editor
