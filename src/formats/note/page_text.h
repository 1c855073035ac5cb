#pragma once

#include <array>
#include <vector>

#include "formats/note/note.h"

// A page's text as the editor holds it: paragraphs of cells, each with its own style.

namespace kuralim {

enum class CellKind : std::uint8_t {
    Empty,
    SingleByte,
    DoubleByte,
    RowEnd,  ///< Ends a paragraph.
    Picture,
    Sound,
    Midi,
    Movie,
    Other,
    Video,
};

struct CellRecord {
    // The bits of a character's `style`.
    static constexpr std::uint8_t kBold = 0x01;
    static constexpr std::uint8_t kItalic = 0x02;
    /// `link` from here on is an index into the page's targets, plus this.
    static constexpr int kFirstTarget = 100;

    /// A picture's or video's size; 0 for its natural one.
    std::int16_t width = 0;
    std::int16_t height = 0;
    /// A character's bytes; the second is zero for a single-byte one.
    std::array<std::uint8_t, 2> text{};
    /// For a video, its options.
    std::uint8_t style = 0;
    /// Index of a standard colour.
    std::uint8_t colour = 0;
    CellKind kind = CellKind::Empty;
    /// 0 for none, a page from 1 to 99, or a target.
    std::uint8_t link = 0;
    /// 0 for none, else the place in the page's messages, from 1.
    std::uint8_t message = 0;

    bool IsCharacter() const { return kind == CellKind::SingleByte || kind == CellKind::DoubleByte; }
    bool IsObject() const { return kind >= CellKind::Picture && kind <= CellKind::Video; }
    /// A character's bytes as one number: the byte, or lead byte * 256 + trail byte.
    std::uint16_t Code() const { return kind == CellKind::DoubleByte ? LoadBe16(text.data()) : text[0]; }
    /// Makes this the cell of a character, keeping its style.
    void SetCode(std::uint16_t code);

    bool operator==(const CellRecord&) const = default;
};

struct Paragraph {
    static constexpr std::size_t kMaxCells = 2040;

    int level = 0;
    /// Ends with a row end, unless the paragraph is the page's last.
    std::vector<CellRecord> cells;

    bool operator==(const Paragraph&) const = default;
};

struct PageText {
    static constexpr std::size_t kMaxParagraphs = 50;
    /// The most targets, and the most messages.
    static constexpr std::size_t kMaxListSize = 60;

    std::vector<Paragraph> paragraphs;
    std::vector<Sjis> targets;
    std::vector<Sjis> messages;
    /// One for each object cell, in the order of the text.
    std::vector<NoteObject> objects;
};

/// `pageOffset` is added to the links to pages, for a note that is put behind others. Text beyond the limits above is
/// left out, and so are unusable objects.
PageText DecodePageText(const NotePage& page, int pageOffset = 0);

/// The plain characters of a page with ">" before each paragraph, for a reply.
PageText DecodeQuotedText(const NotePage& page);

/// The text and object blocks of a page whose text colour has that index. An object with an empty file is left out;
/// sizes and options are taken from the objects, not from their cells.
std::vector<NoteItem> EncodePageText(const PageText& text, int textColourIndex);

}  // namespace kuralim
