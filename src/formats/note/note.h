#pragma once

#include <array>
#include <optional>
#include <variant>
#include <vector>

#include "formats/note/colours.h"
#include "formats/note/header.h"
#include "formats/note/payload.h"

// What a note file holds, block for block (docs/note-format.md). Pages count from 1.

namespace kuralim {

inline constexpr int kPageWidth = 618;
inline constexpr int kPageHeight = 395;
/// Where a line wraps, and the right edge of the first vertical column.
inline constexpr int kTextWidth = 614;

struct NoteFont {
    static constexpr std::size_t kMaxFaceSize = 31;

    int points = 12;
    Sjis face = "ＭＳ ゴシック";

    bool operator==(const NoteFont&) const = default;
};

inline constexpr int kFontLevels = 4;
using NoteFonts = std::array<NoteFont, kFontLevels>;

/// 12, 28, 19 and 16 points of ＭＳ ゴシック.
NoteFonts UsualNoteFonts();

enum class WritingMode { Horizontal, Vertical, Manuscript };

/// The pitch of manuscript paper: from column to column, and from character to character.
struct ManuscriptGrid {
    int across = 31;
    int along = 19;

    bool operator==(const ManuscriptGrid&) const = default;
};

struct PageColours {
    NoteColour paper{255, 255, 255};
    NoteColour text{0, 0, 0};
    NoteColour link{0, 0, 255};

    bool operator==(const PageColours&) const = default;
};

/// The colours of an old note's page. The programs read them through different tables.
struct PageColourIndexes {
    int paper = 0;
    int text = 0;
    int link = 0;
};

struct NoteBackground {
    /// In an old note, the standard colours of `indexes`.
    PageColours colours;
    /// Set when read from an old note; never written.
    std::optional<PageColourIndexes> indexes;
    /// A picture file, tiled over the page; may be empty.
    NotePayload drawing;

    /// The standard colour of characters that carry none of their own.
    int TextColourIndex() const { return MatchStandardColour(colours.text); }
};

struct NoteMusic {
    static constexpr std::uint8_t kCountMask = 0x7F;
    static constexpr std::uint8_t kEndless = 127;
    static constexpr std::uint8_t kTurnPageAtEnd = 0x80;

    /// How often the music plays, and kTurnPageAtEnd.
    std::uint8_t repeat = 1;
    /// Only a WAVE or MIDI file is played.
    NotePayload file;
};

/// A run of text with its escape sequences; see text_tokens.h.
struct NoteText {
    Sjis bytes;
};

/// What an object is to the user. The values are those of CellKind.
enum class ObjectKind { Unusable = 0, Picture = 4, Sound, Midi, Movie, Other, Video };

/// A file that stands in the text.
struct NoteObject {
    enum class Block {
        Picture,  ///< "BMPD"
        Bubble,   ///< "BUBD"
        Wave,     ///< "WAVD"
        Typed,    ///< "OBJD"
    };
    /// The block before a typed one that gives it a size.
    enum class Frame {
        None,
        Picture,  ///< "IMGD"
        Video,    ///< "EMBD", or "EMB2" for a WMV file
        Button,   ///< "BTND": an old player, which only web publishing heeds
    };
    static constexpr std::size_t kTypeSize = 3;
    // The bits of `options`.
    static constexpr std::uint8_t kAutoStart = 0x01;
    static constexpr std::uint8_t kLoop = 0x02;
    static constexpr std::uint8_t kSeekBar = 0x04;

    Block block = Block::Picture;
    /// The three bytes of a typed block, unchecked: use Extension() for anything but writing them back.
    Sjis type;
    Frame frame = Frame::None;
    int width = 0;
    int height = 0;
    std::uint8_t options = 0;
    NotePayload file;

    /// The blocks that the editor stores such an object in. `extension` is that of its file, with or without the dot;
    /// a size counts for a picture and a video, options for a video.
    static NoteObject Make(ObjectKind kind, const Sjis& extension, NotePayload file, int width = 0, int height = 0,
                           std::uint8_t options = 0);

    /// Reads the first bytes of a wave block's file.
    ObjectKind Kind() const;
    /// One to three capitals or digits that are safe in a file name, from the type or, for a wave block, from the
    /// file. Empty for an untyped picture and for a type that is anything else.
    Sjis Extension() const;
};

/// "AVI", "MPG", "ASF" or "WMV".
bool IsVideoType(const Sjis& extension);

using NoteItem = std::variant<NoteText, NoteObject>;

struct NotePage {
    /// As read; the writer numbers the pages by their order.
    int number = 1;
    WritingMode writingMode = WritingMode::Horizontal;
    /// Counts on a manuscript page. Read as stored, so either pitch may be zero.
    ManuscriptGrid grid;
    /// A page without one is written with the default.
    std::optional<NoteBackground> background;
    std::optional<NoteMusic> music;
    bool hideNext = false;
    bool hideBack = false;
    /// After so many seconds the page turns by itself; 0 for never.
    int autoSeconds = 0;
    /// Where it turns to; 0 for the next page.
    int autoPage = 0;
    std::vector<NoteItem> items;
};

struct Note {
    /// Empty, or 256 bytes before the header.
    Bytes prefix;
    /// Its page count is filled in when the note is written.
    NoteHeader header;
    NoteFonts fonts = UsualNoteFonts();
    std::vector<NotePage> pages;
};

}  // namespace kuralim
