#pragma once

#include <array>
#include <cstdint>

#include "base/clock.h"
#include "base/sjis.h"

namespace kuralim {

/// The text fields of a note's header.
enum class NoteField {
    Version,       ///< Four digits, compared as text.
    Organisation,  ///< The author's school; the mail address of a sender outside it.
    Telephone,
    Author,
    UserId,
    ClassId,    ///< "0" and the author's number: grade * 10000 + class * 100 + seat.
    TimeStamp,  ///< yyyymmddhhmm. Old notes leave the century zero: read it with WrittenAt().
    Title,
    ClassName,
};

/// The 256 bytes from the magic on. They are kept as they are, so a header passes through unchanged.
class NoteHeader {
public:
    static constexpr std::size_t kSize = 256;
    static constexpr int kMaxPages = 99;

    /// The magic and the current version; all else zero.
    NoteHeader();
    /// Takes the first 256 bytes; what is missing is zero.
    explicit NoteHeader(ByteView bytes);

    ByteView View() const { return m_bytes; }
    bool HasMagic() const;

    Sjis Get(NoteField field) const;
    /// A text that is too long is cut between characters; one that just fits has no terminating zero.
    void Set(NoteField field, const Sjis& text);
    Sjis Title() const { return Get(NoteField::Title); }
    Sjis Author() const { return Get(NoteField::Author); }

    /// As stored: a valid note has 1 to 99.
    int PageCount() const;
    void SetPageCount(int count);
    /// Whether readers keep the targets of jump buttons to themselves.
    bool HidesJumpTargets() const;
    void SetHidesJumpTargets(bool hidden);

    /// The fields of the time stamp, unchecked. Without a century, 91 to 99 are taken as the 1900s.
    LocalTime WrittenAt() const;
    /// The ten digits yymmddhhmm.
    Sjis ShortTimeStamp() const;
    void StampTime(const LocalTime& time);

    /// Whether the note came by Internet mail from someone outside the school.
    bool IsFromOutside() const;

    bool operator==(const NoteHeader&) const = default;

private:
    std::array<std::uint8_t, kSize> m_bytes{};
};

}  // namespace kuralim
