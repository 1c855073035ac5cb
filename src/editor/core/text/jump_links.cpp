#include "editor/core/text/jump_links.h"

#include <algorithm>

#include "base/format.h"
#include "formats/note/text_tokens.h"

namespace kuralim::editor {
namespace {

Sjis EntryAt(const std::vector<Sjis>& list, int index) {
    return index >= 0 && index < std::ssize(list) ? list[index] : Sjis();
}

template <class Text>
auto CellsIn(Text& text, CellSpan span) {
    return std::span(text.cells).subspan(span.begin, span.end - span.begin);
}

bool IsMessageNumberUsed(const FlowText& text, std::size_t number) {
    return std::ranges::any_of(text.cells,
                               [&](const CellRecord& cell) { return cell.link != 0 && cell.message == number; });
}

}  // namespace

bool IsLinkable(const CellRecord& cell) {
    return cell.IsCharacter() || cell.kind == CellKind::Picture;
}

Sjis TargetOf(const FlowText& text, const CellRecord& cell) {
    return EntryAt(text.targets, cell.link - CellRecord::kFirstTarget);
}

Sjis MessageOf(const FlowText& text, const CellRecord& cell) {
    return cell.link != 0 ? EntryAt(text.messages, cell.message - 1) : Sjis();
}

std::optional<std::size_t> FindOrAddEntry(std::vector<Sjis>& list, const Sjis& entry, bool ignoreCase) {
    auto place = std::ranges::find_if(
        list, [&](const Sjis& known) { return ignoreCase ? known.EqualsNoCase(entry) : known == entry; });
    if (place == list.end()) {
        place = std::ranges::find(list, Sjis());
        if (place != list.end()) {
            *place = entry;
        } else if (list.size() < PageText::kMaxListSize) {
            place = list.insert(place, entry);
        } else {
            return std::nullopt;
        }
    }
    return place - list.begin();
}

Sjis GetSelectedText(const FlowText& text, CellSpan span, const Sjis& rowEnd) {
    Sjis selected;
    for (const CellRecord& cell : CellsIn(text, span)) {
        if (cell.kind == CellKind::RowEnd) {
            selected += rowEnd;
        } else {
            selected.AppendCode(cell.IsCharacter() ? cell.Code() : ' ');
        }
    }
    return selected;
}

bool SelectionHasLinkableCells(const FlowText& text, CellSpan span) {
    return std::ranges::any_of(CellsIn(text, span), IsLinkable);
}

JumpLink GetSelectionLink(const FlowText& text, CellSpan span) {
    JumpLink link;
    for (const CellRecord& cell : CellsIn(text, span)) {
        if (!IsLinkable(cell) || cell.link == 0) {
            continue;
        }
        if (cell.link < CellRecord::kFirstTarget) {
            link.page = cell.link;
        } else if (link.target.empty()) {
            link.target = TargetOf(text, cell);
        }
        if (link.message.empty()) {
            link.message = MessageOf(text, cell);
        }
    }
    return link;
}

LinkResult SetSelectionLink(FlowText& text, CellSpan span, const JumpLink& link) {
    RemoveSelectionLink(text, span);
    std::size_t message = 0;
    if (!link.message.empty()) {
        const std::optional<std::size_t> place = FindOrAddEntry(text.messages, link.message);
        if (!place) {
            return LinkResult::TooManyMessages;
        }
        message = *place + 1;
    }
    std::size_t destination = link.page;
    if (link.page == 0) {
        const std::optional<std::size_t> place = FindOrAddEntry(text.targets, link.target);
        if (!place) {
            return LinkResult::TooManyTargets;
        }
        destination = CellRecord::kFirstTarget + *place;
    }
    for (CellRecord& cell : CellsIn(text, span)) {
        if (IsLinkable(cell)) {
            cell.link = static_cast<std::uint8_t>(destination);
            cell.message = static_cast<std::uint8_t>(message);
        }
    }
    return LinkResult::Linked;
}

void RemoveSelectionLink(FlowText& text, CellSpan span) {
    for (CellRecord& cell : CellsIn(text, span)) {
        cell.link = 0;
        cell.message = 0;
    }
    for (std::size_t index = 0; index < text.messages.size(); ++index) {
        if (!IsMessageNumberUsed(text, index + 1)) {
            text.messages[index].clear();
        }
    }
}

Sjis LinkTip(const FlowText& text, const CellRecord& cell, bool reading) {
    if (!IsLinkable(cell) || cell.link == 0) {
        return {};
    }
    if (reading && cell.message != 0) {
        return TipOfMessage(MessageOf(text, cell));
    }
    if (cell.link < CellRecord::kFirstTarget) {
        return Format("%dページへ", cell.link);
    }
    const Sjis target = TargetOf(text, cell);
    return target.empty() ? Sjis() : DescribeTarget(target);
}

}  // namespace kuralim::editor
