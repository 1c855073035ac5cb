#pragma once

#include <bitset>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace kuralim::server {

/// A small regular expression over bytes: ^ $ . [class] * + ? \< \> \s and character escapes. Case-sensitive.
/// Unlike most engines, a closure takes the shortest run that lets the rest match; the subject cleaner relies on it.
class pattern {
public:
    enum class Error { None = 0, Empty = 1, Syntax = 2, TooLong = 4 };

    struct Match {
        size_t offset = 0;
        size_t length = 0;
    };

    pattern() = default;
    explicit pattern(std::string_view text) { compile(text); }

    /// After an error the pattern matches nothing.
    Error compile(std::string_view text);

    /// The first match at or after `start`. The end of the text is never tried as a beginning. Takes time in
    /// proportion to the lengths of program and text multiplied, however the closures could be spread over the text.
    std::optional<Match> match(std::string_view text, size_t start = 0) const;

private:
    class Compiler;

    struct Step {
        enum class Kind { Beginning, End, WordStart, WordEnd, One, Optional, ZeroOrMore };

        Kind kind = Kind::One;
        std::bitset<256> bytes = {};
    };

    class Attempt;

    std::optional<size_t> run(size_t step, size_t position, Attempt& attempt) const;

    std::vector<Step> m_program;
};

}  // namespace kuralim::server
