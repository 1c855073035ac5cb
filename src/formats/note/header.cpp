#include "formats/note/header.h"

#include <algorithm>

#include "base/format.h"

namespace kuralim {
namespace {

constexpr std::string_view kMagicAndVersion = "NOTE9804";
constexpr std::size_t kMagicSize = 4;
constexpr std::size_t kCenturySize = 2;
constexpr std::size_t kFlagsOffset = 239;
constexpr std::size_t kPageCountOffset = 240;
constexpr std::uint8_t kHideJumpTargets = 0x01;
constexpr int kFirstYearOf1900s = 91;

struct FieldPlace {
    std::size_t offset;
    std::size_t width;
};

constexpr FieldPlace PlaceOf(NoteField field) {
    switch (field) {
    case NoteField::Version: return {4, 4};
    case NoteField::Organisation: return {16, 48};
    case NoteField::Telephone: return {64, 16};
    case NoteField::Author: return {80, 48};
    case NoteField::UserId: return {128, 16};
    case NoteField::ClassId: return {144, 14};
    case NoteField::TimeStamp: return {158, 18};
    case NoteField::Title: return {176, 63};
    case NoteField::ClassName: return {241, 15};
    }
    return {};
}

}  // namespace

NoteHeader::NoteHeader() : NoteHeader(AsBytes(kMagicAndVersion)) {}

NoteHeader::NoteHeader(ByteView bytes) {
    std::copy_n(bytes.begin(), std::min(bytes.size(), kSize), m_bytes.begin());
}

bool NoteHeader::HasMagic() const {
    return AsChars(m_bytes).starts_with(kMagicAndVersion.substr(0, kMagicSize));
}

Sjis NoteHeader::Get(NoteField field) const {
    const FieldPlace place = PlaceOf(field);
    return Sjis::FromField(View().subspan(place.offset, place.width));
}

void NoteHeader::Set(NoteField field, const Sjis& text) {
    const FieldPlace place = PlaceOf(field);
    const Sjis fitted = text.Fitted(place.width, '\0');
    std::copy_n(fitted.View().begin(), place.width, m_bytes.begin() + place.offset);
}

int NoteHeader::PageCount() const {
    return m_bytes[kPageCountOffset];
}

void NoteHeader::SetPageCount(int count) {
    m_bytes[kPageCountOffset] = static_cast<std::uint8_t>(count);
}

bool NoteHeader::HidesJumpTargets() const {
    return (m_bytes[kFlagsOffset] & kHideJumpTargets) != 0;
}

void NoteHeader::SetHidesJumpTargets(bool hidden) {
    m_bytes[kFlagsOffset] = hidden ? kHideJumpTargets : 0;
}

Sjis NoteHeader::ShortTimeStamp() const {
    constexpr std::size_t kDigits = 10;
    return Sjis::FromField(View().subspan(PlaceOf(NoteField::TimeStamp).offset + kCenturySize, kDigits));
}

LocalTime NoteHeader::WrittenAt() const {
    const Sjis stamp = ShortTimeStamp();
    const auto pair = [&stamp](std::size_t index) { return stamp.Mid(2 * index, 2).ToInt(); };
    const Sjis longStamp = Get(NoteField::TimeStamp);
    const int year = longStamp.empty() ? pair(0) + (pair(0) >= kFirstYearOf1900s ? 1900 : 2000)
                                       : longStamp.Mid(0, kCenturySize + 2).ToInt();
    return {year, pair(1), pair(2), pair(3), pair(4)};
}

void NoteHeader::StampTime(const LocalTime& time) {
    Set(NoteField::TimeStamp, Format("%04d%02d%02d%02d%02d", time.year, time.month, time.day, time.hour, time.minute));
}

bool NoteHeader::IsFromOutside() const {
    return Get(NoteField::ClassId).StartsWith("000000");
}

}  // namespace kuralim
