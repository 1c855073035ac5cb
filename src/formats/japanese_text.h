#pragma once

#include <cstddef>

#include "base/sjis.h"

// Clean-up and conversion of names, readings and mail addresses. A blank is the ASCII or the full-width one.
namespace kuralim {

enum class CutMark { None, Dots };

/// Without trailing blanks, and cut to `width` bytes, the ".." included.
Sjis FitText(const Sjis& text, std::size_t width, CutMark mark);
/// A text longer than `width` bytes keeps its first three bytes and its end, with ".." between them.
Sjis ShortenText(const Sjis& text, std::size_t width);

/// Without trailing blanks. The first character always stays.
Sjis TrimBlanks(const Sjis& text);
Sjis RemoveBlanks(const Sjis& text);

enum class Reading {
    Valid,        ///< Hiragana, letters, digits and signs.
    HasKatakana,  ///< Valid once KatakanaToHiragana has run.
    Invalid,      ///< Kanji or half-width katakana.
};
Reading CheckReading(const Sjis& text);
Sjis KatakanaToHiragana(const Sjis& text);

/// Katakana and "ー、。" in their half-width forms.
Sjis ToHalfWidthKana(const Sjis& text);
/// The same, and the full-width blank too.
Sjis ToHalfWidthKanaAll(const Sjis& text);
/// Every character that has a half-width form in that form.
Sjis ToSingleByte(const Sjis& text);
/// Half-width katakana and punctuation in their full-width forms. A voicing mark stays a character of its own.
Sjis ToFullWidth(const Sjis& text);
/// A number in full-width digits.
Sjis ToWideDigits(int number);

/// Whether it holds kana, kanji or anything else beyond the full-width Latin letters.
bool HasWideLetters(const Sjis& text);
bool HasDbcs(const Sjis& text);

/// Commas and half-width "､｡" become full stops.
Sjis NormalizePeriods(const Sjis& text);
/// Without trailing full stops. The first character always stays.
Sjis TrimPeriods(const Sjis& text);
/// Whether it holds an at sign and neither begins nor ends with one.
bool CheckMailAddress(const Sjis& text);

}  // namespace kuralim
