#include "server/core/command.h"

#include <algorithm>
#include <charconv>

namespace kuralim::server {
namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view from(std::string_view text, std::size_t position) {
    return text.substr(std::min(position, text.size()));
}

std::string_view after_blanks(std::string_view text) {
    return from(text, text.find_first_not_of(kBlanks));
}

}  // namespace

Command Command::parse(const Sjis& line) {
    // Far above every real code, and low enough to add a refusal's offset to.
    constexpr std::uint32_t kMaxCode = 999999999;
    std::string_view rest = line.Raw().c_str();
    rest = rest.substr(0, rest.find_first_of("\r\n"));
    rest = after_blanks(rest.substr(0, rest.find_last_not_of(kBlanks) + 1));

    std::uint32_t code = kMaxCode;
    const char* end = std::from_chars(rest.data(), rest.data() + rest.size(), code).ptr;
    if (end == rest.data()) {
        return {kNoCode, Sjis::FromBytes(rest)};
    }
    rest = after_blanks(from(rest, static_cast<std::size_t>(end - rest.data())));
    rest = after_blanks(from(rest, rest.find_first_of(kBlanks)));
    return {static_cast<int>(std::min(code, kMaxCode)), Sjis::FromBytes(rest)};
}

void CommandTable::add(CommandCode code, const Handler& handler) {
    if (!m_handlers.try_emplace(static_cast<int>(code), handler).second) {
        m_duplicates.push_back(code);
    }
}

const Handler* CommandTable::find(int code) const {
    const auto found = m_handlers.find(code);
    return found == m_handlers.end() ? nullptr : &found->second;
}

}  // namespace kuralim::server
