#pragma once

#include "formats/note/note.h"
#include "formats/note/text_tokens.h"
#include "samples/layout/school_layout.h"
#include "server/core/server.h"

namespace kuralim::samples {

/// A note by `author`, with the header that the editor gives it and no pages yet.
Note SampleNoteOf(const server::Server& server, const SchoolMember& author, const Sjis& title);

/// The file of a one-page note with a heading and some text.
Result<Bytes> SampleNote(const server::Server& server, const SchoolMember& author, const Sjis& title, const Sjis& text);

/// Fills a note page by page, as a pupil would in the editor.
class SamplePage {
public:
    explicit SamplePage(NotePage& page) : m_page(page) {}

    /// "\n" ends a paragraph.
    SamplePage& Text(const Sjis& text);
    /// A paragraph in large letters.
    SamplePage& Heading(const Sjis& text);
    SamplePage& Coloured(int standardColour, const Sjis& text);
    /// A jump button to page `page` of the same note.
    SamplePage& Link(int page, const Sjis& text, const Sjis& message);
    SamplePage& Object(NoteObject object);

private:
    SamplePage& Token(const TextToken& token);
    Sjis& OpenText();

    NotePage& m_page;
};

/// A short chime: a WAVE file that any player accepts.
Bytes ChimeWave();

/// A two-page note that shows what a note can hold: text across and down the page, colour, a drawing, a picture, a
/// sound and jump buttons. Its pictures are the ones built into `builtPictures`.
Result<Bytes> WelcomeNote(const server::Server& server, const SchoolMember& author, const Path& builtPictures);

/// A pupil's note with a picture of the class's fish.
Result<Bytes> FishNote(const server::Server& server, const SchoolMember& author, const Path& builtPictures);

/// The tags that the server gives everything a member sends.
TaggedRecord SampleRecord(const server::Server& server, const SchoolMember& author, const Sjis& title);

}  // namespace kuralim::samples
