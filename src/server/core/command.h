#pragma once

#include <functional>
#include <unordered_map>

#include "server/core/text.h"

namespace kuralim::server {

class session;

/// Reply codes. Some refusals instead add 8 or 9 to the command's code.
inline constexpr int kReplyRefused = 8;
inline constexpr int kReplyFailed = 9;
inline constexpr int kReplyOk = 30;
inline constexpr int kReplyNotice = 40;
inline constexpr int kReplyDiskFull = 901;

/// A command line: "310 DATABASE-OPEN 5". The word after the code is for people only.
struct Command {
    static constexpr int kNoCode = -1;

    /// The line ends at its first CR, LF or zero byte.
    static Command parse(const Sjis& line);

    /// The n-th word of the arguments, counted from 1; empty when there is none.
    Sjis word(int n, std::size_t limit = Sjis::npos) const { return copy_word(arg_field(text, n), limit); }
    /// The n-th word as a number; 0 when it is none.
    std::int32_t number(int n) const { return word(n).ToInt(); }

    int code = kNoCode;
    Sjis text;  ///< The arguments.
};

/// Sends its own replies. Codes above 80 reach their handler only with a user logged in.
using Handler = std::function<void(session& client, const Command& command)>;

using CommandTable = std::unordered_map<int, Handler>;

/// For a function that serves several codes: it gets `options` after the command.
template <class Function, class... Options>
Handler with_options(Function function, Options... options) {
    return [=](session& client, const Command& command) { function(client, command, options...); };
}

}  // namespace kuralim::server
