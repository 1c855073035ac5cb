#include "formats/tagged_record.h"

#include <algorithm>

#include "formats/field_scanner.h"

namespace kuralim {
namespace {

using FaultKind = TaggedRecord::Fault::Kind;

constexpr std::string_view kStart = "HEAD";
constexpr std::string_view kEnd = "++++";
constexpr std::size_t kLengthSize = 3;

bool IsTagName(std::string_view name) {
    return name.size() == Tag::kSize && name.front() != '+' &&
           std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
}

/// The length of the value that follows the three digits, if the text holds that much.
std::optional<std::size_t> ValueLength(std::string_view text) {
    std::string_view digits = text.substr(0, kLengthSize);
    const std::size_t length = TakeDigits(digits);
    if (!digits.empty() || text.size() < kLengthSize + length) {
        return std::nullopt;
    }
    return length;
}

void AppendEntry(std::string& text, Tag tag, const Sjis& value) {
    const std::size_t length = value.size();
    text += tag.Name();
    for (const std::size_t digit : {length / 100, length / 10 % 10, length % 10}) {
        text += static_cast<char>('0' + digit);
    }
    text += value.Raw();
}

}  // namespace

TaggedRecord TaggedRecord::From(const Sjis& text) {
    TaggedRecord record;
    record.Parse(text);
    return record;
}

bool TaggedRecord::Holds(std::string_view text, Tag tag) {
    if (text.size() <= kStart.size() || !text.starts_with(kStart)) {
        return false;
    }
    for (std::string_view rest = text.substr(kStart.size()); !rest.starts_with(kEnd);) {
        const std::string_view name = rest.substr(0, Tag::kSize);
        const std::optional<std::size_t> length = IsTagName(name) ? ValueLength(rest.substr(Tag::kSize)) : std::nullopt;
        if (!length) {
            return false;
        }
        if (name == tag.Name()) {
            return true;
        }
        rest.remove_prefix(Tag::kSize + kLengthSize + *length);
        if (rest.starts_with('+') && !rest.starts_with(kEnd)) {
            return false;
        }
    }
    return false;
}

int TaggedRecord::Parse(const Sjis& text, Fault* fault) {
    // Lengths, not a zero byte, end a value: another school's record may hold one inside.
    const std::string_view whole = text.Raw();
    int count = 0;
    const auto finish = [&](FaultKind kind, std::size_t position) {
        if (fault) {
            *fault = {kind, position};
        }
        return count;
    };
    if (whole.size() <= kStart.size() || !whole.starts_with(kStart)) {
        return finish(FaultKind::NoRecord, 0);
    }
    std::string_view rest = whole.substr(kStart.size());
    while (!rest.starts_with(kEnd)) {
        const std::size_t position = whole.size() - rest.size();
        const std::string_view name = rest.substr(0, Tag::kSize);
        if (!IsTagName(name)) {
            return finish(FaultKind::BadTag, position);
        }
        const std::optional<std::size_t> length = ValueLength(rest.substr(Tag::kSize));
        if (!length) {
            return finish(FaultKind::BadLength, position);
        }
        m_entries.insert_or_assign(m_entries.end(), name,
                                   Sjis::FromBytes(rest.substr(Tag::kSize + kLengthSize, *length)));
        ++count;
        rest.remove_prefix(Tag::kSize + kLengthSize + *length);
        if (rest.starts_with('+') && !rest.starts_with(kEnd)) {
            return finish(FaultKind::BadValueEnd, position);
        }
    }
    return finish(FaultKind::None, 0);
}

std::optional<Sjis> TaggedRecord::Build(std::size_t limit) const {
    std::optional<Sjis> text = BuildEndingWith({});
    return text && text->size() <= limit ? std::move(text) : std::nullopt;
}

std::optional<Sjis> TaggedRecord::BuildEndingWith(const std::vector<Tag>& last) const {
    std::string text(kStart);
    for (const auto& [tag, value] : m_entries) {
        if (value.size() > kMaxValueSize) {
            return std::nullopt;
        }
        if (std::find(last.begin(), last.end(), tag) == last.end()) {
            AppendEntry(text, tag, value);
        }
    }
    for (const Tag tag : last) {
        if (HasTag(tag)) {
            AppendEntry(text, tag, Get(tag));
        }
    }
    return Sjis::FromBytes(text += kEnd);
}

const Sjis& TaggedRecord::Get(Tag tag) const {
    static const Sjis kAbsent;
    const auto entry = m_entries.find(tag);
    return entry == m_entries.end() ? kAbsent : entry->second;
}

void TaggedRecord::Remove(std::initializer_list<Tag> tags) {
    for (const Tag tag : tags) {
        m_entries.erase(tag);
    }
}

}  // namespace kuralim
