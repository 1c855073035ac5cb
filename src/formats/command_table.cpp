#include "formats/command_table.h"

#include <algorithm>
#include <cassert>

#include "base/format.h"

namespace kuralim {
namespace {

constexpr CommandInfo kCommands[] = {
#define KURALIM_COMMAND_ROW(name, number, word, caller, form) \
    {CommandCode::name, word, Caller::caller, NumberForm::form},
    KURALIM_COMMANDS(KURALIM_COMMAND_ROW)
#undef KURALIM_COMMAND_ROW
};
// The lookups search it by halves.
static_assert(std::ranges::is_sorted(kCommands, {}, &CommandInfo::code));

/// What a change of a kind or keyword list puts before the name of the change.
std::string_view ChangeStem(CommandCode code) {
    return code == CommandCode::CategoryPut ? "CATEGORY" : "KEYWORD";
}

std::string_view ChangeName(ListChange change) {
    switch (change) {
    case ListChange::Add: return "ADD";
    case ListChange::Replace: return "REP";
    case ListChange::Delete: return "DEL";
    }
    return {};
}

Sjis NumberText(const CommandInfo& info) {
    const int number = static_cast<int>(info.code);
    return info.form == NumberForm::Unpadded ? Sjis::Number(number) : Format("%03d", number);
}

Sjis HeadOf(CommandCode code) {
    const CommandInfo& info = InfoOf(code);
    // Without its row a command still goes out under its own number, never as another one.
    return NumberText(info.code == code ? info : CommandInfo{code, {}}) + ' ' + Sjis::FromBytes(info.word);
}

}  // namespace

std::span<const CommandInfo> AllCommands() {
    return kCommands;
}

const CommandInfo& InfoOf(CommandCode code) {
    const auto* found = std::ranges::lower_bound(kCommands, code, {}, &CommandInfo::code);
    static constexpr CommandInfo kUnknown{};
    const bool known = found != std::end(kCommands) && found->code == code;
#ifdef KURALIM_CHECKED
    assert(known && "every command has its row in the table");
#endif
    return known ? *found : kUnknown;
}

const CommandInfo* FindCommand(int number) {
    const auto* found = std::ranges::lower_bound(kCommands, number, {},
                                                 [](const CommandInfo& info) { return static_cast<int>(info.code); });
    return found != std::end(kCommands) && static_cast<int>(found->code) == number ? found : nullptr;
}

CommandLine::CommandLine(CommandCode code) : m_code(code), m_text(HeadOf(code)) {}

CommandLine::CommandLine(CommandCode code, const Sjis& arguments)
    : m_code(code), m_text(HeadOf(code) + ' ' + arguments) {}

CommandLine::CommandLine(CommandCode code, ListChange change, const Sjis& arguments)
    : m_code(code),
      m_text(Format("%s %s-%s %s", NumberText(InfoOf(code)), Sjis::FromBytes(ChangeStem(code)),
                    Sjis::FromBytes(ChangeName(change)), arguments)) {}

}  // namespace kuralim
