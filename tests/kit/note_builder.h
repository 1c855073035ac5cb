#pragma once

#include "formats/note/note.h"
#include "formats/note/text_tokens.h"

namespace kuralim::kit {

/// Makes notes for tests, figures and the sample school. It starts on page 1; each call adds to the last page.
///
///     NoteBuilder("あさがお").Text("めが出た\n").Picture(png).NewPage().Link(1, "もどる").Save(path);
class NoteBuilder {
public:
    /// By 山田 花子, seat 5 of class 3-1 at さくら小学校.
    explicit NoteBuilder(const Sjis& title = "ノート");

    NoteBuilder& Field(NoteField field, const Sjis& text);
    NoteBuilder& NewPage(WritingMode mode = WritingMode::Horizontal);

    NoteBuilder& Writing(WritingMode mode);
    NoteBuilder& Colours(const PageColours& colours);
    NoteBuilder& Drawing(Bytes picture);
    NoteBuilder& Music(Bytes file, std::uint8_t repeat = 1);
    NoteBuilder& AutoTurn(int seconds, int page = 0);

    /// "\n" ends a paragraph.
    NoteBuilder& Text(const Sjis& text);
    /// A paragraph in font level 1 (large), 2 or 3.
    NoteBuilder& Heading(const Sjis& text, int level = 1);
    NoteBuilder& Coloured(int standardColour, const Sjis& text);
    NoteBuilder& Link(int page, const Sjis& text, const Sjis& message = {});
    NoteBuilder& Link(const Sjis& target, const Sjis& text, const Sjis& message = {});
    NoteBuilder& Token(const TextToken& token);

    /// At its natural size, unless one is given.
    NoteBuilder& Picture(Bytes file, int width = 0, int height = 0);
    NoteBuilder& Sound(Bytes wave);
    /// A button for a MIDI file, a video or any other file, by its extension.
    NoteBuilder& Attachment(const Sjis& extension, Bytes file);
    /// A video inside the page; the size is that of its panel.
    NoteBuilder& Video(const Sjis& extension, Bytes file, int width, int height, std::uint8_t options = 0);
    NoteBuilder& Object(NoteObject object);

    /// For whatever the calls above do not reach.
    Note& Model() { return m_note; }
    NotePage& Page() { return m_note.pages.back(); }

    Bytes Encode() const;
    /// Makes the folder when it is missing, and gives `path`. Aborts on failure.
    Path Save(const Path& path) const;
    /// Saves the note with the block that holds `contents` made `length` bytes long, of zeros behind what it held: a
    /// block far larger than the memory left, in a sparse file that takes no more of the disk than the note. Aborts on
    /// failure.
    Path SaveGrown(const Path& path, ByteView contents, std::uint32_t length) const;

private:
    Sjis& OpenText();
    NoteBuilder& Linked(const TextToken& link, const Sjis& text, const Sjis& message);

    Note m_note;
};

}  // namespace kuralim::kit
