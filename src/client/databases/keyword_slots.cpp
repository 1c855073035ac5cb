#include "client/databases/keyword_slots.h"

#include <algorithm>
#include <iterator>

namespace kuralim::client {

KeywordSlots KeywordSlots::Of(const TaggedRecord& entry) {
    KeywordSlots keywords;
    std::ranges::transform(kTags, keywords.m_slots.begin(), [&](Tag tag) { return entry.Get(tag); });
    return keywords;
}

void KeywordSlots::Toggle(const Sjis& keyword) {
    if (const auto slot = SlotOf(keyword)) {
        m_slots[*slot].clear();
    } else if (const auto free = SlotOf({})) {
        m_slots[*free] = keyword;
    }
}

void KeywordSlots::Pack() {
    // Not the ranges form, which clang-tidy 14 cannot read.
    std::stable_partition(m_slots.begin(), m_slots.end(), [](const Sjis& keyword) { return !keyword.empty(); });
}

std::optional<std::size_t> KeywordSlots::SlotOf(const Sjis& keyword) const {
    const auto found = std::ranges::find(m_slots, keyword);
    return found == m_slots.end() ? std::nullopt : std::optional<std::size_t>(found - m_slots.begin());
}

std::vector<Sjis> KeywordSlots::Chosen() const {
    std::vector<Sjis> chosen;
    std::ranges::remove_copy(m_slots, std::back_inserter(chosen), Sjis());
    return chosen;
}

Sjis KeywordSlots::Text() const {
    Sjis text;
    for (const Sjis& keyword : Chosen()) {
        text += " " + keyword;
    }
    return text;
}

}  // namespace kuralim::client
