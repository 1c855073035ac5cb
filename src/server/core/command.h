#pragma once

#include <functional>
#include <unordered_map>
#include <vector>

#include "formats/command_table.h"
#include "formats/server_reply.h"
#include "server/core/text.h"

namespace kuralim::server {

class session;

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

/// Sends its own replies. A handler is reached only by the callers that its command's row admits.
using Handler = std::function<void(session& client, const Command& command)>;

/// The handlers by command number. Registering a number twice keeps the first handler and is told by `duplicates`,
/// which a test of the whole server checks.
class CommandTable {
public:
    void add(CommandCode code, const Handler& handler);
    /// Null for a number without a handler.
    const Handler* find(int code) const;
    bool contains(CommandCode code) const { return find(static_cast<int>(code)) != nullptr; }
    std::size_t size() const { return m_handlers.size(); }
    const std::vector<CommandCode>& duplicates() const { return m_duplicates; }

private:
    std::unordered_map<int, Handler> m_handlers;
    std::vector<CommandCode> m_duplicates;
};

/// For a function that serves several codes: it gets `options` after the command.
template <class Function, class... Options>
Handler with_options(Function function, Options... options) {
    return [=](session& client, const Command& command) { function(client, command, options...); };
}

}  // namespace kuralim::server
