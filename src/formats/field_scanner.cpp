#include "formats/field_scanner.h"

#include <algorithm>

namespace kuralim {
namespace {

enum class Conversion { None, Signed, Unsigned, Text };

/// Takes the next conversion off the front of `format`.
Conversion CsvScanNextSpec(std::string_view& format) {
    const std::size_t percent = format.find('%');
    format.remove_prefix(percent == std::string_view::npos ? format.size() : percent + 1);
    bool isLong = false;
    while (!format.empty() && format.front() != '%') {
        const char letter = format.front();
        format.remove_prefix(1);
        switch (letter) {
        case 'd': return Conversion::Signed;
        case 'u': return isLong ? Conversion::Signed : Conversion::Unsigned;
        case 's': return isLong ? Conversion::None : Conversion::Text;
        default: isLong = isLong || letter == 'l';
        }
    }
    return isLong ? Conversion::Signed : Conversion::None;
}

}  // namespace

std::uint32_t TakeDigits(std::string_view& text) {
    std::uint32_t value = 0;
    while (!text.empty() && text.front() >= '0' && text.front() <= '9') {
        value = value * 10 + static_cast<std::uint32_t>(text.front() - '0');
        text.remove_prefix(1);
    }
    return value;
}

void FieldScanner::SkipBlanks() {
    while (Take(' ') || Take('\t')) {
    }
}

bool FieldScanner::Take(char wanted) {
    const bool found = m_line[m_position] == wanted;
    m_position += found ? 1 : 0;
    return found;
}

std::int32_t FieldScanner::CsvScanNumber(bool isSigned) {
    SkipBlanks();
    const bool negative = isSigned && Take('-');
    std::string_view rest = std::string_view(m_line.Raw()).substr(m_position);
    const std::uint32_t value = TakeDigits(rest);
    m_position = std::min(m_line.Raw().find(',', m_position), m_line.size());
    Take(',');
    return static_cast<std::int32_t>(negative ? 0U - value : value);
}

Sjis FieldScanner::CsvScanString() {
    SkipBlanks();
    const bool quoted = Take('"');
    const bool commaEnds = !quoted || m_quotedComma == QuotedComma::EndsField;
    Sjis text;
    while (m_position < m_line.size() && !(commaEnds && m_line[m_position] == ',')) {
        const char c = m_line[m_position++];
        if (quoted && c == '"' && !Take('"')) {
            break;
        }
        text += c;
    }
    SkipBlanks();
    Take(',');
    return text;
}

void CsvScan(const Sjis& line, std::string_view format, std::initializer_list<ScanTarget> targets,
             FieldScanner::QuotedComma quotedComma) {
    FieldScanner scanner(line, quotedComma);
    const ScanTarget* target = targets.begin();
    while (!format.empty() && target != targets.end()) {
        const Conversion conversion = CsvScanNextSpec(format);
        if (conversion == Conversion::None) {
            continue;
        }
        if (std::holds_alternative<Sjis*>(*target) != (conversion == Conversion::Text)) {
            return;
        }
        if (conversion == Conversion::Text) {
            *std::get<Sjis*>(*target) = scanner.CsvScanString();
        } else {
            *std::get<std::int32_t*>(*target) = scanner.CsvScanNumber(conversion == Conversion::Signed);
        }
        ++target;
    }
}

}  // namespace kuralim
