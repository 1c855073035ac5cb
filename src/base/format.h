#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <variant>

#include "base/sjis.h"

namespace kuralim {

class Path;

/// One argument of Format: a number, a character, an Sjis, a Path or a literal.
struct FormatArgument {
    template <class T>
    requires std::integral<T> || std::is_enum_v<T> FormatArgument(T number)
        : value(static_cast<std::int64_t>(number)) {}
    FormatArgument(double number) : value(number) {}
    FormatArgument(const Sjis& text) : value(text) {}
    FormatArgument(const Path& path);
    template <std::size_t N>
    FormatArgument(const char (&literal)[N]) : value(Sjis(literal)) {}

    std::variant<std::int64_t, double, Sjis> value;
};

Sjis FormatList(const Sjis& pattern, std::initializer_list<FormatArgument> arguments);

/// printf for CP932 text, with d i u x X o c s f and %%. Widths and precisions count bytes, and a precision never cuts
/// a character. Length letters are ignored; a negative number under u, x or o counts as 32 bits wide. The arguments
/// know their types, so a wrong or missing one cannot do harm.
template <class... Arguments>
Sjis Format(const Sjis& pattern, const Arguments&... arguments) {
    return FormatList(pattern, {FormatArgument(arguments)...});
}

}  // namespace kuralim
