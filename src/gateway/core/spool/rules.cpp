#include "gateway/core/spool/rules.h"

#include <algorithm>

#include "base/format.h"
#include "formats/japanese_text.h"

namespace kuralim::gateway {
namespace {

constexpr int kBoardPostKind = 2;  // INET
constexpr int kAnotherSchool = 1;  // ENV

bool IsUntitled(const Sjis& subject) {
    const Sjis bare = RemoveBlanks(subject);
    return bare.empty() || bare == "Re:" || bare == "re:" || bare == "RE:";
}

std::optional<int> DigitValue(const Sjis& character) {
    const Sjis narrow = character.size() == 2 ? ToSingleByte(character) : character;
    return narrow.IsDigits() ? std::optional(narrow.ToInt()) : std::nullopt;
}

/// Reads on from `position`, where `classCode` is what the text before it has named.
int ReadClassNumber(const Sjis& text, std::size_t position, int classCode) {
    constexpr std::size_t kNumberSize = 5;
    constexpr int kTooLarge = 100000;
    std::optional<int> value;
    for (; position < text.size(); position += text.CharSizeAt(position)) {
        const Sjis character = text.Mid(position, text.CharSizeAt(position));
        const bool isWide = character.size() == 2;
        if (const std::optional<int> digit = DigitValue(character)) {
            value = std::min(value.value_or(0) * 10 + *digit, kTooLarge);
            if (classCode == 0 && !isWide && position == kNumberSize - 1) {
                return *value % kTooLarge;
            }
        } else if (character == "年" && value && *value <= 9 && classCode == 0) {
            classCode = *std::exchange(value, std::nullopt) * 100;
        } else if (character == "組" && value && *value <= 20 && classCode != 0 && classCode % 100 == 0) {
            classCode += *std::exchange(value, std::nullopt);
        } else if (character == "番" && value && *value <= 99 && classCode % 100 != 0) {
            return classCode * 100 + *value;
        } else {
            return classCode == 0 && (!isWide || position == kNumberSize) ? value.value_or(0) % kTooLarge : 0;
        }
    }
    return classCode * 100;
}

Verdict VerdictOf(bool passes, bool toTeacher) {
    return {passes || toTeacher ? Verdict::Action::Receive : Verdict::Action::Wait, toTeacher};
}

}  // namespace

Sjis SubjectOf(const TaggedRecord& record) {
    return record.Get(record.HasTag("MAIL") ? "MAIL" : "TITL");
}

int Rules::ParseUserId(const Sjis& text, ClassCheck check) const {
    const Sjis teacher = "先生";
    const int number = text.StartsWith(teacher) ? ReadClassNumber(text, teacher.size(), m_settings.teacherClassCode)
                                                : ReadClassNumber(text, 0, 0);
    const bool classExists = std::any_of(m_settings.classes.begin(), m_settings.classes.end(),
                                         [&](const ClassName& known) { return known.Code() == number / 100; });
    return classExists || check == ClassCheck::None ? number : 0;
}

bool Rules::IsFromTeacher(const TaggedRecord& record) const {
    return record.Number("FRMB") / 100 == m_settings.teacherClassCode;
}

bool Rules::IsBoardMailingList(const Sjis& field) const {
    const Sjis address = SplitAddress(field).address;
    return !address.empty() &&
           std::any_of(m_settings.boards.begin(), m_settings.boards.end(),
                       [&](const BoardGroup& board) { return board.mailList.EqualsNoCase(address); });
}

bool Rules::IsToTeacher(const Sjis& recipient, const Sjis& subject) const {
    const int teachers = m_settings.teacherClassCode;
    if (const int user = ParseUserId(recipient, ClassCheck::MustExist); user != 0) {
        return user / 100 == teachers;
    }
    const Sjis named = Sjis::Number(ParseUserId(subject, ClassCheck::None));
    return teachers > 0 && named.Left(3) == Sjis::Number(teachers).Left(3);
}

bool Rules::NamesNobody(const Sjis& recipient, const Sjis& subject) const {
    return ParseUserId(recipient, ClassCheck::MustExist) == 0 && ParseUserId(subject, ClassCheck::MustExist) == 0;
}

bool Rules::IsAutoSend(const TaggedRecord& record) const {
    const RuleSet& school = m_settings.toSchool;
    const RuleSet& internet = m_settings.toInternet;
    const bool isPost = record.Number("INET") == kBoardPostKind;
    if (record.Number("ENV") == kAnotherSchool) {
        const bool toBoard = isPost || ParseUserId(SubjectOf(record), ClassCheck::None) == 0;
        return school.Has(ToSchool::All) || (school.Has(ToSchool::InternetBoard) && isPost) ||
               (school.Has(ToSchool::ByTeacher) && record.HasTag("TCHR")) ||
               (school.Has(ToSchool::ToBoard) && toBoard) ||
               (school.Has(ToSchool::Listed) && school.IsInAddressList(record.Get("TOXI")));
    }
    return internet.Has(ToInternet::All) || (internet.Has(ToInternet::InternetBoard) && isPost) ||
           (internet.Has(ToInternet::Listed) && internet.IsInAddressList(record.Get("TOXI"))) || IsFromTeacher(record);
}

Verdict Rules::IsAutoReceiveRecord(const TaggedRecord& record) const {
    if (m_settings.refusesUntitled && record.HasTag("TITL") && IsUntitled(record.Get("TITL"))) {
        return {Verdict::Action::RefuseUntitled};
    }
    const RuleSet& rules = m_settings.fromSchool;
    const Sjis& recipient = record.Get("TOXI");
    const Sjis subject = SubjectOf(record);
    const bool isPost = record.Number("INET") == kBoardPostKind;
    const bool fromOwnSchool = !m_settings.schoolTel.empty() && record.Get("SCLT").EqualsNoCase(m_settings.schoolTel);
    const bool sameKind = record.HasTag("ATTR") && record.Number("ATTR") == m_settings.schoolKind;
    const bool passes =
        rules.Has(FromSchool::All) || fromOwnSchool || (rules.Has(FromSchool::Approved) && record.HasTag("CHEK")) ||
        (rules.Has(FromSchool::ByTeacher) && record.HasTag("TCHR")) ||
        (rules.Has(FromSchool::SameSchoolKind) && sameKind) || (rules.Has(FromSchool::InternetBoard) && isPost) ||
        (rules.Has(FromSchool::ToBoard) && (isPost || NamesNobody(recipient, subject))) ||
        (rules.Has(FromSchool::Listed) && rules.IsInAddressList(record.Get("FRMX")));
    return VerdictOf(passes, !isPost && IsToTeacher(recipient, subject));
}

Verdict Rules::IsAutoReceive(const MailHeader& header) const {
    if (m_settings.refusesUntitled && IsUntitled(header.subject)) {
        return {Verdict::Action::RefuseUntitled};
    }
    const RuleSet& rules = m_settings.fromInternet;
    // The brackets also stand without a name, so that an address that begins with digits names no pupil.
    const Sjis recipient = Format("%s <%s>", header.firstRecipient.name, header.firstRecipient.address);
    const bool isPost = IsBoardMailingList(recipient);
    const bool passes = rules.Has(FromInternet::All) || (rules.Has(FromInternet::InternetBoard) && isPost) ||
                        (rules.Has(FromInternet::ToBoard) && (isPost || NamesNobody(recipient, header.subject))) ||
                        (rules.Has(FromInternet::Listed) && rules.IsInAddressList(header.from.address));
    return VerdictOf(passes, !isPost && IsToTeacher(recipient, header.subject));
}

}  // namespace kuralim::gateway
