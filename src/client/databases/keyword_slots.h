#pragma once

#include <array>
#include <optional>
#include <vector>

#include "formats/tagged_record.h"

namespace kuralim::client {

/// Up to three chosen keywords. Each keeps its place when another one is released.
class KeywordSlots {
public:
    static constexpr std::array<Tag, 3> kTags = {"KEY1", "KEY2", "KEY3"};

    static KeywordSlots Of(const TaggedRecord& entry);

    /// Releases a chosen keyword; any other takes the first free slot, if there is one.
    void Toggle(const Sjis& keyword);
    /// Closes the gaps, so that the next keyword comes last.
    void Pack();
    /// Counted from 0.
    std::optional<std::size_t> SlotOf(const Sjis& keyword) const;
    /// Empty while the slot is free.
    const Sjis& At(std::size_t slot) const { return m_slots.at(slot); }
    /// In the order of their slots, without gaps.
    std::vector<Sjis> Chosen() const;
    /// As commands take them: a blank before each.
    Sjis Text() const;

private:
    std::array<Sjis, kTags.size()> m_slots;
};

}  // namespace kuralim::client
