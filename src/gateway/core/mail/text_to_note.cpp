#include "gateway/core/mail/text_to_note.h"

#include "formats/japanese_text.h"
#include "formats/note/line_wrap.h"
#include "formats/note/note.h"
#include "formats/note/text_tokens.h"
#include "gateway/core/mail/charsets.h"
#include "gateway/core/mail/dates.h"

namespace kuralim::gateway {
namespace {

// The cells of ＭＳ ゴシック at 12 points.
constexpr int kByteWidth = 8;
constexpr int kLineHeight = 16;
constexpr int kAreaHeight = 388;
constexpr std::size_t kLongestWebAddress = 252;
constexpr std::size_t kShortSubjectSize = 38;

/// The web address that starts at `position`, if one does. A quote would end the jump's target early.
Sjis WebAddressAt(const Sjis& text, std::size_t position) {
    if (text.Raw().compare(position, 7, "http://") != 0) {
        return {};
    }
    std::size_t end = position;
    while (end - position < kLongestWebAddress && text[end] >= '!' && text[end] <= '~' && text[end] != '"') {
        ++end;
    }
    return text.Mid(position, end - position);
}

/// Follows where the reader will wrap; no line break is stored for that.
class PageCursor {
public:
    /// Each is false when the page has no room.
    bool Advance(int width) {
        if (!WrapsInLine(m_x, width, kTextWidth)) {
            m_x += width;
            return true;
        }
        const bool fits = NewLine();
        m_x = width;
        return fits;
    }
    bool NewLine() {
        m_x = 0;
        m_y += kLineHeight;
        return m_y + kLineHeight <= kAreaHeight;
    }

private:
    int m_x = 0;
    int m_y = 0;
};

/// The text block of the page that begins at `position`, which moves on to the next page.
Sjis FillPage(const Sjis& text, std::size_t& position) {
    Sjis block;
    PageCursor cursor;
    std::size_t linkEnd = 0;
    const auto closeLink = [&] {
        if (std::exchange(linkEnd, 0) != 0) {
            AppendToken(block, {.kind = TextToken::Kind::LinkOff});
        }
    };
    while (position < text.size()) {
        const bool isLineEnd = text[position] == '\r';
        const std::size_t size = isLineEnd ? 2 : text.CharSizeAt(position);
        if (isLineEnd ? !(cursor.Advance(kParagraphEndAdvance) && cursor.NewLine())
                      : !cursor.Advance(static_cast<int>(size) * kByteWidth)) {
            break;
        }
        if (const Sjis address = linkEnd == 0 ? WebAddressAt(text, position) : Sjis(); !address.empty()) {
            AppendToken(block, {.kind = TextToken::Kind::TargetLink, .text = address});
            linkEnd = position + address.size();
        }
        block += text.Mid(position, size);
        position += size;
        if (position == linkEnd) {
            closeLink();
        }
    }
    closeLink();
    return block;
}

NoteHeader HeaderOf(const MailHeader& mail) {
    // Readers know a note from outside the school by these fillers.
    const Sjis noNumber = "000000";
    NoteHeader header;
    header.Set(NoteField::Organisation, mail.from.address.Left(47));
    header.Set(NoteField::Telephone, Sjis::Repeat(' ', 10));
    header.Set(NoteField::Author, mail.from.name.Left(47));
    header.Set(NoteField::UserId, noNumber);
    header.Set(NoteField::ClassId, noNumber);
    header.Set(NoteField::TimeStamp, DateStamp(mail.date).Left(12));
    header.Set(NoteField::Title, FitText(mail.subject, kShortSubjectSize, CutMark::None));
    header.Set(NoteField::ClassName, noNumber);
    return header;
}

}  // namespace

Note TextToNote(const MailHeader& header, MailBody body) {
    Note note{.header = HeaderOf(header)};
    const Sjis text = ToFullWidth(body.text);
    std::size_t position = 0;
    do {
        note.pages.emplace_back().items.emplace_back(NoteText{FillPage(text, position)});
    } while (position < text.size() && std::ssize(note.pages) < NoteHeader::kMaxPages);

    for (Attachment& attachment : body.attachments) {
        note.pages.back().items.emplace_back(NoteObject{.block = NoteObject::Block::Typed,
                                                        .type = attachment.extension,
                                                        .file = NotePayload::FromBytes(std::move(attachment.content))});
    }
    return note;
}

}  // namespace kuralim::gateway
