#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <variant>

#include "base/sjis.h"

namespace kuralim {

/// Takes the decimal digits at the front of `text`: 0 without any, and wrapping at 32 bits.
std::uint32_t TakeDigits(std::string_view& text);

/// Reads the comma-separated fields of one line, in order. Fields that the line lacks read as 0 or empty.
class FieldScanner {
public:
    /// The server lets quotes protect a comma; for every other program a comma always ends the field.
    enum class QuotedComma { EndsField, IsText };

    explicit FieldScanner(Sjis line, QuotedComma quotedComma = QuotedComma::EndsField)
        : m_line(std::move(line)), m_quotedComma(quotedComma) {}

    /// The field's leading digits; the rest of the field is passed over.
    std::int32_t CsvScanNumber(bool isSigned = true);
    /// Without leading blanks. In a field that begins with a quote, two quotes stand for one and one ends it.
    Sjis CsvScanString();

private:
    void SkipBlanks();
    bool Take(char wanted);

    Sjis m_line;
    QuotedComma m_quotedComma;
    std::size_t m_position = 0;
};

using ScanTarget = std::variant<std::int32_t*, Sjis*>;

/// Reads fields as `format` says: "%d", "%ld" and "%lu" are signed numbers, "%u" takes no sign, "%s" is a text. Any
/// other conversion reads nothing and uses no target. Scanning ends where the targets do, or do not fit.
void CsvScan(const Sjis& line, std::string_view format, std::initializer_list<ScanTarget> targets,
             FieldScanner::QuotedComma quotedComma = FieldScanner::QuotedComma::EndsField);

}  // namespace kuralim
