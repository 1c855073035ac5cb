#pragma once

#include "formats/note/blocks.h"
#include "formats/note/note.h"

namespace kuralim {

/// Puts the blocks of one page into its model, for NoteReader.
class PageParser {
public:
    explicit PageParser(NotePage& page) : m_page(page) {}

    /// An empty payload does nothing where one is needed; one that is too short is the fault Truncated.
    NoteFault Take(const NoteBlock& block);

private:
    NoteFault TakeFields(const NoteBlock& block, NoteObject framed);
    NoteFault TakeText(const NotePayload& payload);
    void TakeBackground(const NoteBlock& block);
    void TakeFile(NoteObject::Block block, const NotePayload& file);
    void TakeFrame(NoteObject::Frame frame, ByteReader& fields);

    NotePage& m_page;
    /// The size that the block before has announced.
    NoteObject m_framed;
};

}  // namespace kuralim
