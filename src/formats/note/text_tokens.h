#pragma once

#include <optional>

#include "base/sjis.h"
#include "formats/note/colours.h"

namespace kuralim {

/// One character or escape sequence of a text block.
struct TextToken {
    enum class Kind {
        Character,     ///< `text` holds its one or two bytes.
        ParagraphEnd,  ///< CR LF.
        LevelOn,       ///< `number` is the font level, 1 to 3.
        LevelOff,
        BoldOn,
        BoldOff,
        ItalicOn,
        ItalicOff,
        ColourOn,  ///< `colour`.
        ColourOff,
        Message,     ///< `text` is shown for the jump button that follows.
        PageLink,    ///< A jump button to page `number`; 0 when the digits name none.
        TargetLink,  ///< A jump button to the note or web address in `text`.
        LinkOff,
    };

    Kind kind = Kind::Character;
    Sjis text{};
    int number = 0;
    NoteColour colour{};

    /// A character's bytes as one number: the byte, or lead byte * 256 + trail byte.
    std::uint16_t Code() const;

    bool operator==(const TextToken&) const = default;
};

/// Reads the tokens of one text block, leaving out what readers ignore. A zero byte between tokens ends the text, and
/// so does a sequence that the block's end cuts off.
class TextTokenizer {
public:
    /// `text` must outlive the tokenizer.
    explicit TextTokenizer(const Sjis& text) : m_bytes(text.View()) {}
    explicit TextTokenizer(Sjis&&) = delete;

    std::optional<TextToken> Next();
    /// The bytes that have not been read yet.
    ByteView Rest() const;

private:
    std::optional<TextToken> ReadCharacter(std::uint8_t first);
    std::optional<TextToken> ReadEscape();
    std::optional<TextToken> ReadLink();
    std::optional<TextToken> ReadEnd();
    std::uint8_t Peek() const;

    ByteReader m_bytes;
};

/// Appends the bytes of a token to a text block. LevelOff takes its `number`, as LevelOn does.
void AppendToken(Sjis& text, const TextToken& token);

/// What a jump button's target text names.
struct NoteReference {
    /// As written, usually "C", seven digits and ".*". Unchecked: it need not be a plain file name.
    Sjis file;
    /// From 0.
    int pageIndex = 0;
};

/// Splits "NOTE:<file>[ -J<page index>]"; nothing for any other target.
std::optional<NoteReference> ParseNoteReference(const Sjis& target);

/// Where a target leads, in words for the reader.
Sjis DescribeTarget(const Sjis& target);

/// The tip that a jump message gives: none for a single blank, which is how an author asks for silence.
Sjis TipOfMessage(const Sjis& message);

/// Whether a target begins "HTTP://" or "FTP://", in any case.
bool IsWebTarget(const Sjis& target);

}  // namespace kuralim
