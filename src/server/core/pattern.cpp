#include "server/core/pattern.h"

#include <algorithm>
#include <cctype>
#include <charconv>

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

bool is_word_character(std::string_view text, size_t position) {
    if (position >= text.size()) {
        return false;
    }
    const auto c = static_cast<unsigned char>(text[position]);
    return c < 0x80 && (std::isalnum(c) != 0 || c == '_');
}

}  // namespace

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
            add({Step::Kind::One, ByteSet().set()}, 1);
        } else if (take("\\<")) {
            add({Step::Kind::WordStart}, 1);
        } else if (take("\\>")) {
            add({Step::Kind::WordEnd}, 1);
        } else if (take("\\s")) {
            add({Step::Kind::One, blanks()}, kClassWords);
        } else {
            add({Step::Kind::One, ByteSet().set(take_character())}, 1);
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
        ByteSet members = take("]") ? set_of("]") : ByteSet();
        while (!take("]")) {
            if (m_rest.empty()) {
                return false;
            }
            if (take("\\s")) {
                members |= blanks();
                continue;
            }
            const unsigned first = take_character();
            const bool isRange = m_rest.size() > 1 && !m_rest.starts_with("-]") && take("-");
            const unsigned last = isRange ? take_character() : first;
            for (unsigned member = std::min(first, last); member <= std::max(first, last); ++member) {
                members.set(member);
            }
        }
        add({Step::Kind::One, negated ? ~members : members}, kClassWords);
        return true;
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

    unsigned char take_character() {
        const unsigned char first = take_byte();
        if (first != '\\' || m_rest.empty()) {
            return first;
        }
        if (const auto octal = take_number(8, 3)) {
            return *octal;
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
        : text(text), start(start), m_tried(steps * (text.size() + 1)) {}

    /// Marks the pair; false when it had been tried before.
    bool is_new(size_t step, size_t position) {
        const size_t pair = step * (text.size() + 1) + position;
        if (m_tried[pair]) {
            return false;
        }
        m_tried[pair] = true;
        return true;
    }

    const std::string_view text;
    const size_t start;

private:
    std::vector<bool> m_tried;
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
    for (size_t offset = start; offset < text.size(); ++offset) {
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
        const auto takeByte = [&] {
            const bool fits = position < text.size() && current.bytes.test(static_cast<unsigned char>(text[position]));
            position += fits ? 1 : 0;
            return fits;
        };
        const bool afterWord = position > start && is_word_character(text, position - 1);
        bool holds = false;
        switch (current.kind) {
        case Step::Kind::Beginning: holds = position == start; break;
        case Step::Kind::End: holds = position == text.size(); break;
        case Step::Kind::WordStart: holds = !afterWord && is_word_character(text, position); break;
        case Step::Kind::WordEnd: holds = afterWord && !is_word_character(text, position); break;
        case Step::Kind::One: holds = takeByte(); break;
        case Step::Kind::Optional:
            if (const auto end = run(step + 1, position, attempt)) {
                return end;
            }
            holds = takeByte();
            break;
        case Step::Kind::ZeroOrMore:
            // Going on from a later position is what this closure would do when tried there.
            do {
                if (const auto end = run(step + 1, position, attempt)) {
                    return end;
                }
            } while (takeByte() && attempt.is_new(step, position));
            break;
        }
        if (!holds) {
            return std::nullopt;
        }
    }
    return position;
}

}  // namespace kuralim::server
