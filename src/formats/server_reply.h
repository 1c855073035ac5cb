#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/sjis.h"
#include "formats/command_table.h"

// The server's reply lines (docs/protocol.md). A list or a file that follows a reply ends with the data frame
// kEndOfData (formats/frame.h).

namespace kuralim {

/// Reply codes. Many refusals instead add 8, 9 or another small number to the command's number.
inline constexpr int kReplyRefused = 8;
inline constexpr int kReplyFailed = 9;
inline constexpr int kReplyOk = 30;
inline constexpr int kReplyNotice = 40;
inline constexpr int kReplyDiskFull = 901;

/// What a refusal adds to a number: "code+8 NO" for an unknown one, "code+9 LOGIN_PLEASE" before a login.
inline constexpr int kUnknownCommandOffset = 8;
inline constexpr int kLoginPleaseOffset = 9;
/// "code+7 PASSWORD_UNSET": a teacher who has no password yet gets a session only on the server's own PC.
inline constexpr int kPasswordUnsetOffset = 7;

/// What the server answers, with "LOGIN_PLEASE", a caller whom a command's row does not admit: the number + 9, but
/// 029 for 021, whose number + 9 is the success.
int RefusalCode(int number);

/// The shapes of the "030 OK" replies that several commands share: the server's time, then the values. The server
/// writes the text after the code with these, and ServerReply reads it back.
Sjis OkCountText(std::int64_t time, std::uint32_t count);
Sjis OkCountsText(std::int64_t time, std::uint32_t first, std::uint32_t second);
/// A stamp that tells whether something has changed since, and a count.
Sjis OkStampedCountText(std::int64_t time, const Sjis& stamp, std::uint32_t count);

struct ReplyCounts {
    int first = 0;
    int second = 0;
};

/// The member whom each reply of a login describes behind its number and word: "<class> <id> <teacher> "<name>" <tel>
/// "<school>" <class shown>", and for the question for a password then its challenge. A blank outside quotes ends a
/// field, so two in a row give an empty one, as the reply to a second login has before the class shown.
struct LoginMember {
    Sjis classId;  ///< Grade, class and seat.
    Sjis userId;
    bool isTeacher = false;
    Sjis userName;
    Sjis tel;
    Sjis schoolName;
    Sjis shownClass;
    /// The challenge, where there is one.
    Sjis lastField;
};

/// The member's fields as the server writes them, up to the school's name.
Sjis LoginMemberText(std::uint32_t classNumber, std::uint32_t userId, int teacher, const Sjis& name, std::uint64_t tel,
                     const Sjis& school);

/// One reply line: the number, the word and the fields, "030 OK 30102 000012 0 ...\r\n" or "1007 NO".
class ServerReply {
public:
    static constexpr int kNoCode = -1;

    /// No reply, as when the link failed: its code is kNoCode.
    ServerReply() = default;
    explicit ServerReply(const Sjis& frame);

    /// The digits that begin the line, however many; kNoCode when it begins otherwise.
    int Code() const { return m_code; }
    /// The line begins "030 OK", byte for byte, and what follows is not looked at: "030 OKAY" is OK, "30 OK" and
    /// "030  OK" are not. Clients have always tested replies so.
    bool IsOk() const;
    /// The same without regard to case.
    bool IsOkInAnyCase() const;
    /// "030 OK" or "30 OK": the server answers an added database entry with "30 OK 12.0 ".
    bool IsOkInAnyDigits() const;
    /// The line begins "040", as "040 NEW-MAIL" and "040 DB_DELETE" do: the real reply follows.
    bool IsNotice() const;
    /// How far the code lies above the number of the command it answers.
    int Offset(CommandCode command) const { return m_code - static_cast<int>(command); }

    /// The line without its line end.
    const Sjis& Text() const { return m_text; }
    /// Everything after "030 OK" and the byte that follows it, exactly: the challenge of "030 OK 5f0c…".
    Sjis TextAfterOk() const;
    /// The word after the number, which names the reason of a refusal: "NO_PASS" of "008 NO_PASS".
    Sjis Reason() const { return Word(1); }

    // The shared shapes; nothing when the reply is not OK or lacks the values.
    /// "030 OK <time> <count>"
    std::optional<int> Count() const;
    /// "030 OK <time> <first> <second>"
    std::optional<ReplyCounts> Counts() const;
    /// "030 OK <time> <stamp> <count>": stamp and count as one text, to compare with the last one. Taken from any reply
    /// whose number is 30, as clients always have.
    std::optional<Sjis> StampAndCount() const;
    /// Of a reply to a login, whatever its number; nothing when it names no member by digits.
    std::optional<LoginMember> Member() const;

private:
    /// The blank-separated words of the line, counted from the number as 0; empty beyond the last.
    Sjis Word(std::size_t index) const { return index < m_words.size() ? m_words[index] : Sjis(); }

    Sjis m_text;
    std::vector<Sjis> m_words;
    int m_code = kNoCode;
    std::size_t m_digits = 0;
};

}  // namespace kuralim
