#include "server/core/pattern.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "base/sjis.h"

namespace kuralim::server {
namespace {

using ByteSet = std::bitset<256>;

// The size of a program is counted in 16-bit words, which also bounds the matcher's recursion.
constexpr size_t kMaxProgramWords = 1024;
constexpr size_t kClassWords = 17;
constexpr size_t kClosureWords = 2;

ByteSet set_of(std::string_view members) {
    ByteSet set;
    for (const unsigned char member : members) {
        set.set(member);
    }
    return set;
}

ByteSet blanks() {
    return set_of("\t\n\v\f\r ");
}

size_t char_size(std::string_view text, size_t position) {
    return position + 1 < text.size() && IsLeadByte(static_cast<std::uint8_t>(text[position])) &&
                   IsTrailByte(static_cast<std::uint8_t>(text[position + 1]))
               ? 2
               : 1;
}

std::uint16_t code_at(std::string_view text, size_t position, size_t size) {
    const auto lead = static_cast<std::uint8_t>(text[position]);
    return size == 1 ? lead : static_cast<std::uint16_t>(lead << 8 | static_cast<std::uint8_t>(text[position + 1]));
}

bool is_word_character(std::uint16_t code) {
    return code < 0x80 && (std::isalnum(code) != 0 || code == '_');
}

}  // namespace

bool pattern::Step::takes(std::uint16_t code) const {
    if (code <= 0xFF) {
        return bytes.test(code);
    }
    const bool listed = std::any_of(wide.begin(), wide.end(),
                                    [&](const auto& range) { return code >= range.first && code <= range.second; });
    return listed != wideNegated;
}

class pattern::Compiler {
public:
    explicit Compiler(std::string_view text) : m_rest(text) {}

    Error compile(std::vector<Step>& program) {
        if (take("^")) {
            add({Step::Kind::Beginning}, 1);
        }
        while (!m_rest.empty()) {
            if (!compile_next()) {
                return Error::Syntax;
            }
        }
        if (m_words >= kMaxProgramWords) {
            return Error::TooLong;
        }
        program = std::move(m_steps);
        return Error::None;
    }

private:
    bool take(std::string_view prefix) {
        if (!m_rest.starts_with(prefix)) {
            return false;
        }
        m_rest.remove_prefix(prefix.size());
        return true;
    }

    void add(Step step, size_t words) {
        m_steps.push_back(step);
        m_lastWords = words;
        m_words += words;
    }

    bool compile_next() {
        if (take("[")) {
            return compile_class();
        }
        if (take("*")) {
            return repeat_last(Step::Kind::ZeroOrMore);
        }
        if (take("?")) {
            return repeat_last(Step::Kind::Optional);
        }
        if (take("+")) {
            if (m_steps.empty()) {
                return false;
            }
            add(m_steps.back(), m_lastWords);
            return repeat_last(Step::Kind::ZeroOrMore);
        }
        if (m_rest.size() == 1 && take("$")) {
            add({Step::Kind::End}, 1);
        } else if (take(".")) {
            add({Step::Kind::One, ByteSet().set(), {}, true}, 1);
        } else if (take("\\<")) {
            add({Step::Kind::WordStart}, 1);
        } else if (take("\\>")) {
            add({Step::Kind::WordEnd}, 1);
        } else if (take("\\s")) {
            add({Step::Kind::One, blanks()}, kClassWords);
        } else {
            const std::uint16_t code = take_character();
            Step literal;
            add_range(literal, code, code);
            add(literal, code > 0xFF ? 2 : 1);
        }
        return true;
    }

    bool repeat_last(Step::Kind kind) {
        if (m_steps.empty() || m_steps.back().kind != Step::Kind::One) {
            return false;
        }
        m_steps.back().kind = kind;
        m_words += kClosureWords;
        return true;
    }

    bool compile_class() {
        const bool negated = take("^");
        Step members{Step::Kind::One, take("]") ? set_of("]") : ByteSet()};
        while (!take("]")) {
            if (m_rest.empty()) {
                return false;
            }
            if (take("\\s")) {
                members.bytes |= blanks();
                continue;
            }
            const std::uint16_t first = take_character();
            const bool isRange = m_rest.size() > 1 && !m_rest.starts_with("-]") && take("-");
            const std::uint16_t last = isRange ? take_character() : first;
            add_range(members, std::min(first, last), std::max(first, last));
        }
        if (negated) {
            members.bytes.flip();
            members.wideNegated = true;
        }
        add(members, kClassWords);
        return true;
    }

    static void add_range(Step& step, std::uint16_t first, std::uint16_t last) {
        for (unsigned member = first; member <= std::min<unsigned>(last, 0xFF); ++member) {
            step.bytes.set(member);
        }
        if (last > 0xFF) {
            step.wide.emplace_back(std::max<std::uint16_t>(first, 0x100), last);
        }
    }

    unsigned char take_byte() {
        const auto c = static_cast<unsigned char>(m_rest.front());
        m_rest.remove_prefix(1);
        return c;
    }

    std::optional<unsigned char> take_number(int base, size_t maxDigits) {
        unsigned value = 0;
        const char* begin = m_rest.data();
        const char* end = std::from_chars(begin, begin + std::min(maxDigits, m_rest.size()), value, base).ptr;
        m_rest.remove_prefix(static_cast<size_t>(end - begin));
        return end == begin ? std::nullopt : std::optional(static_cast<unsigned char>(value));
    }

    std::uint16_t take_code() {
        const size_t size = char_size(m_rest, 0);
        const std::uint16_t code = code_at(m_rest, 0, size);
        m_rest.remove_prefix(size);
        return code;
    }

    /// A whole character, or the byte that an escape gives.
    std::uint16_t take_character() {
        if (m_rest.front() != '\\' || m_rest.size() == 1) {
            return take_code();
        }
        take_byte();
        if (const auto octal = take_number(8, 3)) {
            return *octal;
        }
        if (char_size(m_rest, 0) == 2) {
            return take_code();
        }
        const unsigned char escaped = take_byte();
        if (escaped == 'x') {
            return take_number(16, 2).value_or(escaped);
        }
        switch (std::tolower(escaped)) {
        case 'b': return '\b';
        case 'f': return '\f';
        case 'n': return '\n';
        case 'r': return '\r';
        case 't': return '\t';
        default: return escaped;
        }
    }

    std::string_view m_rest;
    std::vector<Step> m_steps;
    size_t m_words = 0;
    size_t m_lastWords = 0;
};

/// One search: its text, where it began, and which steps have been tried at which positions.
///
/// What a step decides at a position depends on nothing else, and the first success ends the whole search, so a pair
/// that comes up a second time can only fail again. Without remembering them, a subject from anyone on the Internet
/// could take time to the power of the number of closures.
class pattern::Attempt {
public:
    Attempt(std::string_view text, size_t start, size_t steps)
        : text(text), start(start), m_tried(steps * (text.size() + 1)), m_isSecondByte(text.size()) {
        for (size_t position = 0; position < text.size(); position += char_size(text, position)) {
            if (char_size(text, position) == 2) {
                m_isSecondByte[position + 1] = true;
            }
        }
    }

    /// Marks the pair; false when it had been tried before.
    bool is_new(size_t step, size_t position) {
        const size_t pair = step * (text.size() + 1) + position;
        if (m_tried[pair]) {
            return false;
        }
        m_tried[pair] = true;
        return true;
    }

    /// Whether the character that ends at `position` is a letter, a digit or "_".
    bool follows_word(size_t position) const {
        if (position <= start) {
            return false;
        }
        const size_t previous = m_isSecondByte[position - 1] ? position - 2 : position - 1;
        return previous >= start && is_word_character(code_at(text, previous, position - previous));
    }

    const std::string_view text;
    const size_t start;

private:
    std::vector<bool> m_tried;
    std::vector<bool> m_isSecondByte;
};

pattern::Error pattern::compile(std::string_view text) {
    m_program.clear();
    return text.empty() ? Error::Empty : Compiler(text).compile(m_program);
}

std::optional<pattern::Match> pattern::match(std::string_view text, size_t start) const {
    if (m_program.empty()) {
        return std::nullopt;
    }
    Attempt attempt(text, start, m_program.size());
    for (size_t offset = start; offset < text.size(); offset += char_size(text, offset)) {
        if (const auto end = run(0, offset, attempt)) {
            return Match{offset, *end - offset};
        }
    }
    return std::nullopt;
}

std::optional<size_t> pattern::run(size_t step, size_t position, Attempt& attempt) const {
    const std::string_view text = attempt.text;
    const size_t start = attempt.start;
    for (; step < m_program.size(); ++step) {
        if (!attempt.is_new(step, position)) {
            return std::nullopt;
        }
        const Step& current = m_program[step];
        const auto takeCharacter = [&] {
            const size_t size = position < text.size() ? char_size(text, position) : 0;
            const bool fits = size > 0 && current.takes(code_at(text, position, size));
            position += fits ? size : 0;
            return fits;
        };
        const bool atWord =
            position < text.size() && is_word_character(code_at(text, position, char_size(text, position)));
        const bool afterWord = attempt.follows_word(position);
        bool holds = false;
        switch (current.kind) {
        case Step::Kind::Beginning: holds = position == start; break;
        case Step::Kind::End: holds = position == text.size(); break;
        case Step::Kind::WordStart: holds = !afterWord && atWord; break;
        case Step::Kind::WordEnd: holds = afterWord && !atWord; break;
        case Step::Kind::One: holds = takeCharacter(); break;
        case Step::Kind::Optional:
            if (const auto end = run(step + 1, position, attempt)) {
                return end;
            }
            holds = takeCharacter();
            break;
        case Step::Kind::ZeroOrMore:
            // Going on from a later position is what this closure would do when tried there.
            do {
                if (const auto end = run(step + 1, position, attempt)) {
                    return end;
                }
            } while (takeCharacter() && attempt.is_new(step, position));
            break;
        }
        if (!holds) {
            return std::nullopt;
        }
    }
    return position;
}

}  // namespace kuralim::server
