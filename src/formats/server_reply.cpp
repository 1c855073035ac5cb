#include "formats/server_reply.h"

#include "base/format.h"

namespace kuralim {
namespace {

constexpr std::string_view kWordSeparators = " \t\r\n";
constexpr std::string_view kOkHead = "030 OK";
constexpr std::string_view kNoticeHead = "040";
/// Where the values begin, behind "030", "OK" and the time.
constexpr std::size_t kFirstValue = 3;

}  // namespace

int RefusalCode(int number) {
    const int refusal = number + kLoginPleaseOffset;
    return refusal == kReplyOk ? number + kUnknownCommandOffset : refusal;
}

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

std::optional<int> ServerReply::Count() const {
    if (!IsOk() || m_words.size() <= kFirstValue) {
        return std::nullopt;
    }
    return Word(kFirstValue).ToInt();
}

std::optional<ReplyCounts> ServerReply::Counts() const {
    if (!IsOk() || m_words.size() <= kFirstValue + 1) {
        return std::nullopt;
    }
    return ReplyCounts{Word(kFirstValue).ToInt(), Word(kFirstValue + 1).ToInt()};
}

std::optional<Sjis> ServerReply::StampAndCount() const {
    if (m_code != kReplyOk || m_words.size() <= kFirstValue) {
        return std::nullopt;
    }
    return Join({m_words.begin() + kFirstValue, m_words.end()}, " ");
}

std::optional<LoginMember> ServerReply::Member() const {
    std::vector<Sjis> fields(1);
    bool quoted = false;
    for (const std::uint16_t code : m_text.Codes()) {
        if (code == '"') {
            quoted = !quoted;
        } else if (code < ' ' || (code == ' ' && !quoted)) {
            fields.emplace_back();
        } else {
            fields.back().AppendCode(code);
        }
    }
    const Sjis last = fields.back();
    // Behind the number and the word.
    enum Field { kClassId = 2, kUserId, kTeacher, kUserName, kTel, kSchoolName, kShownClass, kFieldCount };
    fields.resize(std::max<std::size_t>(fields.size(), kFieldCount));
    if (!fields[kUserId].IsDigits()) {
        return std::nullopt;
    }
    return LoginMember{.classId = fields[kClassId],
                       .userId = fields[kUserId],
                       .isTeacher = fields[kTeacher].ToInt() != 0,
                       .userName = fields[kUserName],
                       .tel = fields[kTel],
                       .schoolName = fields[kSchoolName],
                       .shownClass = fields[kShownClass],
                       .lastField = last};
}

Sjis LoginMemberText(std::uint32_t classNumber, std::uint32_t userId, int teacher, const Sjis& name, std::uint64_t tel,
                     const Sjis& school) {
    return Format("%05lu %06lu %d \"%s\" %010lu \"%s\"", classNumber, userId, teacher, name, tel, school);
}

Sjis OkCountText(std::int64_t time, std::uint32_t count) {
    return Format("OK %ld %u", time, count);
}

Sjis OkCountsText(std::int64_t time, std::uint32_t first, std::uint32_t second) {
    return Format("OK %ld %u %u", time, first, second);
}

Sjis OkStampedCountText(std::int64_t time, const Sjis& stamp, std::uint32_t count) {
    return Format("OK %ld %s %u", time, stamp, count);
}

}  // namespace kuralim
