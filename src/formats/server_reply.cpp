#include "formats/server_reply.h"

namespace kuralim {
namespace {

constexpr std::string_view kWordSeparators = " \t\r\n";

}  // namespace

ServerReply::ServerReply(const Sjis& frame)
    : m_text(frame.TrimmedRight("\r\n")), m_words(m_text.Words(kWordSeparators)) {
    std::size_t digits = 0;
    while (m_text[digits] >= '0' && m_text[digits] <= '9') {
        ++digits;
    }
    if (digits > 0) {
        m_code = m_text.Mid(0, digits).ToInt();
    }
}

std::optional<Sjis> ServerReply::Rest() const {
    const std::size_t wordStart = m_text.Raw().find_first_not_of(kWordSeparators, m_text.FindAnyOf(kWordSeparators));
    const std::size_t wordEnd = m_text.FindAnyOf(kWordSeparators, wordStart);
    if (wordStart == Sjis::npos || wordEnd == Sjis::npos) {
        return std::nullopt;
    }
    return m_text.Mid(wordEnd + 1);
}

}  // namespace kuralim
