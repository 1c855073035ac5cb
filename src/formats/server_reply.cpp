#include "formats/server_reply.h"

namespace kuralim {
namespace {

constexpr std::string_view kWordSeparators = " \t\r\n";
constexpr std::string_view kOkHead = "030 OK";
constexpr std::string_view kNoticeHead = "040";

}  // namespace

ServerReply::ServerReply(const Sjis& frame)
    : m_text(frame.TrimmedRight("\r\n")), m_words(m_text.Words(kWordSeparators)) {
    while (m_text[m_digits] >= '0' && m_text[m_digits] <= '9') {
        ++m_digits;
    }
    if (m_digits > 0) {
        m_code = m_text.Mid(0, m_digits).ToInt();
    }
}

bool ServerReply::IsOk() const {
    return m_text.Raw().starts_with(kOkHead);
}

bool ServerReply::IsOkInAnyCase() const {
    return m_text.StartsWithNoCase(Sjis::FromBytes(kOkHead));
}

bool ServerReply::IsOkInAnyDigits() const {
    return m_code == kReplyOk && m_text.Raw().substr(m_digits).starts_with(" OK");
}

bool ServerReply::IsNotice() const {
    return m_text.Raw().starts_with(kNoticeHead);
}

Sjis ServerReply::TextAfterOk() const {
    return m_text.Mid(kOkHead.size() + 1);
}

}  // namespace kuralim
