#include "base/format.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "base/path.h"

namespace kuralim {
namespace {

constexpr int kWidestField = 1 << 16;

struct Conversion {
    std::string flags;
    int width = 0;
    int precision = -1;
    char letter = 0;
};

std::int64_t AsInteger(const FormatArgument& argument) {
    if (const auto* text = std::get_if<Sjis>(&argument.value)) {
        return text->ToInt64();
    }
    const auto* real = std::get_if<double>(&argument.value);
    return real ? static_cast<std::int64_t>(*real) : std::get<std::int64_t>(argument.value);
}

/// A decimal as printf writes it with no flag or only 0, and no precision.
template <std::integral Number>
Sjis PrintDecimal(Number number, int width, bool zeroFilled) {
    char digits[24];
    const std::string_view text(digits, std::to_chars(std::begin(digits), std::end(digits), number).ptr);
    const auto wide = static_cast<std::size_t>(std::abs(width));
    if (text.size() >= wide) {
        return Sjis::FromBytes(text);
    }
    const std::string fill(wide - text.size(), width > 0 && zeroFilled ? '0' : ' ');
    if (width < 0) {
        return Sjis::FromBytes(std::string(text) + fill);
    }
    if (zeroFilled && text.starts_with('-')) {
        return Sjis::FromBytes("-" + fill + std::string(text.substr(1)));
    }
    return Sjis::FromBytes(fill + std::string(text));
}

template <class Number>
Sjis PrintNumber(const Conversion& conversion, const char* length, Number number) {
    // Nearly every number in a reply or a log line is of this kind, and printf would cost a pattern and a buffer.
    if constexpr (std::is_integral_v<Number>) {
        if (conversion.precision < 0 && (conversion.flags.empty() || conversion.flags == "0") &&
            conversion.letter != 'x' && conversion.letter != 'X' && conversion.letter != 'o') {
            return PrintDecimal(number, conversion.width, !conversion.flags.empty());
        }
    }
    const std::string pattern = "%" + conversion.flags + "*.*" + length + conversion.letter;
    std::string digits(static_cast<std::size_t>(400 + std::abs(conversion.width) + conversion.precision), '\0');
    digits.resize(
        std::snprintf(digits.data(), digits.size(), pattern.c_str(), conversion.width, conversion.precision, number));
    return Sjis::FromBytes(digits);
}

Sjis Pad(const Conversion& conversion, const Sjis& text) {
    const auto width = static_cast<std::size_t>(std::abs(conversion.width));
    const bool leftAligned = conversion.width < 0 || conversion.flags.find('-') != std::string::npos;
    const Sjis blanks = Sjis::Repeat(' ', width - std::min(width, text.size()));
    return leftAligned ? text + blanks : blanks + text;
}

Sjis Print(const Conversion& conversion, const FormatArgument& argument) {
    switch (conversion.letter) {
    case 's': {
        const auto* given = std::get_if<Sjis>(&argument.value);
        const Sjis text = given ? *given : Sjis::Number(AsInteger(argument));
        return Pad(conversion, conversion.precision < 0 ? text : text.Left(conversion.precision));
    }
    case 'c': return Pad(conversion, Sjis::Repeat(static_cast<char>(AsInteger(argument)), 1));
    case 'f': {
        const auto* real = std::get_if<double>(&argument.value);
        return PrintNumber(conversion, "", real ? *real : static_cast<double>(AsInteger(argument)));
    }
    case 'd':
    case 'i': return PrintNumber(conversion, "ll", static_cast<long long>(AsInteger(argument)));
    default: {
        const std::int64_t number = AsInteger(argument);
        return PrintNumber<unsigned long long>(conversion, "ll",
                                               number < 0 ? static_cast<std::uint32_t>(number) : number);
    }
    }
}

class Formatter {
public:
    Formatter(const Sjis& pattern, std::initializer_list<FormatArgument> arguments)
        : m_pattern(pattern), m_next(arguments.begin()), m_end(arguments.end()) {}

    Sjis Run() {
        Sjis text;
        for (std::size_t mark = m_pattern.Find('%'); mark != Sjis::npos; mark = m_pattern.Find('%', m_position)) {
            text += m_pattern.Mid(m_position, mark - m_position);
            m_position = mark + 1;
            if (Take("%")) {
                text += '%';
            } else if (const Conversion conversion = TakeConversion(); conversion.letter == 0) {
                text += m_pattern.Mid(mark, m_position - mark);
            } else if (m_next != m_end) {
                text += Print(conversion, *m_next++);
            }
        }
        return text + m_pattern.Mid(m_position);
    }

private:
    /// The next byte if it is one of `choices`, else zero.
    char Take(std::string_view choices) {
        return choices.find(m_pattern[m_position]) != std::string_view::npos ? m_pattern[m_position++] : '\0';
    }

    int TakeNumber() {
        if (Take("*")) {
            const std::int64_t given = m_next != m_end ? AsInteger(*m_next++) : 0;
            return static_cast<int>(std::clamp<std::int64_t>(given, -kWidestField, kWidestField));
        }
        int number = 0;
        while (const char digit = Take("0123456789")) {
            number = std::min(number * 10 + digit - '0', kWidestField);
        }
        return number;
    }

    Conversion TakeConversion() {
        Conversion conversion;
        while (const char flag = Take("-+ 0#")) {
            conversion.flags += flag;
        }
        conversion.width = TakeNumber();
        if (Take(".")) {
            conversion.precision = std::max(TakeNumber(), -1);
        }
        while (Take("hlz")) {
        }
        conversion.letter = Take("diuxXocsf");
        return conversion;
    }

    const Sjis& m_pattern;
    std::size_t m_position = 0;
    const FormatArgument* m_next;
    const FormatArgument* m_end;
};

}  // namespace

FormatArgument::FormatArgument(const Path& path) : value(path.Text()) {}

Sjis FormatList(const Sjis& pattern, std::initializer_list<FormatArgument> arguments) {
    return Formatter(pattern, arguments).Run();
}

}  // namespace kuralim
