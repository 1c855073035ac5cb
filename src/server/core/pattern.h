#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace kuralim::server {

/// A small regular expression over CP932 text: ^ $ . [class] * + ? \< \> \s and character escapes. Case-sensitive.
/// Pattern and text are read by whole characters, so the trail byte of ゾ is never taken for "]".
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
        std::bitset<256> bytes = {};                                     ///< The single-byte characters it takes.
        std::vector<std::pair<std::uint16_t, std::uint16_t>> wide = {};  ///< Ranges of double-byte codes.
        bool wideNegated = false;  ///< Takes the double-byte characters outside `wide` instead.

        bool takes(std::uint16_t code) const;
    };

    class Attempt;

    std::optional<size_t> run(size_t step, size_t position, Attempt& attempt) const;

    std::vector<Step> m_program;
};

}  // namespace kuralim::server
