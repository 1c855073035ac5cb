#include "publishing/pages/notes/links.h"

#include <utility>

#include "base/format.h"
#include "formats/database_files.h"
#include "publishing/core/html/markup.h"

namespace kuralim::publishing {

void LinkReader::TakeMessage(const TextToken& message) {
    constexpr std::size_t kLongestMessage = 255;
    if (message.text.size() <= kLongestMessage) {
        m_message = message.text;
    }
}

std::optional<Link> LinkReader::TakeLink(const TextToken& start) {
    const Sjis message = std::exchange(m_message, {});
    std::optional<Sjis> address;
    if (start.kind == TextToken::Kind::PageLink) {
        if (m_conversion.HasPage(start.number)) {
            address = PageFileName(start.number);
        }
    } else if (IsWebAddress(start.text)) {
        return Link{start.text, true, message};
    } else {
        address = NeighbourAddress(start.text);
    }
    return address ? std::optional(Link{*address, false, message}) : std::nullopt;
}

std::optional<Sjis> LinkReader::NeighbourAddress(const Sjis& target) const {
    const std::optional<NoteReference> reference = ParseNoteReference(target);
    if (!reference || reference->pageIndex >= NoteHeader::kMaxPages) {
        return std::nullopt;
    }
    const Sjis folder = reference->file.Before(".").Lower();
    const Sjis ending = reference->file.After(".");
    const int page = reference->pageIndex + 1;
    const auto& isPublished = m_conversion.context.hasNeighbourPage;
    if (!EntryNumber::FromNoteName(folder) || (ending != "*" && !ending.EqualsNoCase("DAT")) || !isPublished ||
        !isPublished(folder, page)) {
        return std::nullopt;
    }
    return Format("../%s/%s", folder, PageFileName(page));
}

}  // namespace kuralim::publishing
