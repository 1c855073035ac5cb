#pragma once

#include <functional>

#include "formats/note/blocks.h"
#include "formats/note/note.h"

namespace kuralim {

/// Writes a note from front to back, never holding more than a piece of its media. After a failure nothing more is
/// written, and every call gives that failure.
class NoteWriter {
public:
    using Output = std::function<Status(ByteView)>;

    explicit NoteWriter(Output output) : m_output(std::move(output)) {}

    /// Writes the prefix (empty or 256 bytes), the header with the current version and `pageCount`, and the fonts.
    /// Fails unless there are 1 to 99 pages.
    Status Begin(ByteView prefix, NoteHeader header, const NoteFonts& fonts, int pageCount);
    /// Numbers the pages from 1.
    Status AddPage(const NotePage& page);
    /// Fails unless as many pages were added as announced.
    Status End();

    /// Appends bytes as they are.
    Status Write(ByteView bytes);

private:
    void WriteBlock(NoteTag tag, ByteView fields, const NotePayload& file = {});
    void WriteFile(const NotePayload& file);
    void WriteBackground(const NoteBackground& background);
    void WriteSettings(const NotePage& page);
    void WriteObject(const NoteObject& object);
    void Fail(int errorNumber);

    Output m_output;
    Status m_state;
    int m_pageCount = 0;
    int m_pagesWritten = 0;
};

Result<Bytes> EncodeNote(const Note& note);

/// Replaces the file as a whole or not at all. The note may have been read from that same file.
Status SaveNote(const Path& path, const Note& note);

}  // namespace kuralim
