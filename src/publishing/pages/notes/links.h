#pragma once

#include "formats/note/text_tokens.h"
#include "publishing/pages/notes/conversion.h"

namespace kuralim::publishing {

/// A jump button that a browser may follow. Its texts are not escaped.
struct Link {
    Sjis address;
    bool leavesSite = false;
    Sjis message;

    /// A single blank only serves to hide the address.
    bool HasTip() const { return !message.empty() && message != " " && message != "　"; }
};

/// Follows the messages and link starts of a page's text.
class LinkReader {
public:
    explicit LinkReader(const NoteConversion& conversion) : m_conversion(conversion) {}

    /// Keeps a message for the next link.
    void TakeMessage(const TextToken& message);
    /// Nothing unless the token leads to a web address or to a page that is published.
    std::optional<Link> TakeLink(const TextToken& start);

private:
    std::optional<Sjis> NeighbourAddress(const Sjis& target) const;

    const NoteConversion& m_conversion;
    Sjis m_message;
};

}  // namespace kuralim::publishing
