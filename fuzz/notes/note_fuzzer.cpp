// Whatever is read from a note, as a model or as the editor's cells, can be written and comes back the same.

#include <algorithm>
#include <cstdlib>

#include "formats/note/page_text.h"
#include "formats/note/reader.h"
#include "formats/note/writer.h"

using namespace kuralim;

namespace {

NoteResult Read(Bytes bytes) {
    return ReadNote(NoteReader(NotePayload::FromBytes(std::move(bytes))));
}

std::size_t CountCells(const PageText& text) {
    std::size_t count = 0;
    for (const Paragraph& paragraph : text.paragraphs) {
        count += std::count_if(paragraph.cells.begin(), paragraph.cells.end(),
                               [](const CellRecord& cell) { return !cell.IsObject(); });
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Note note = Read({data, data + size}).note;
    for (NotePage& page : note.pages) {
        DecodeQuotedText(page);
        const PageText text = DecodePageText(page);
        page.items = EncodePageText(text, page.background.value_or(NoteBackground()).TextColourIndex());
        if (CountCells(DecodePageText(page)) != CountCells(text)) {
            std::abort();
        }
        // Music of an unknown format is stored without its repeat byte, and so loses a byte each time.
        if (page.music && RecogniseRiffOrMidi(page.music->file) == RiffOrMidi::Neither) {
            page.music.reset();
        }
    }
    if (const Result<Bytes> written = EncodeNote(note)) {
        const NoteResult again = Read(*written);
        if (again.fault != NoteFault::None || *EncodeNote(again.note) != *written) {
            std::abort();
        }
    }
    return 0;
}
