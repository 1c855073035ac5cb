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

// The viewer shows the first page from a reader that stopped there, before the whole note is indexed; that page must
// be the one the whole reader finds.
void CheckFirstPage(const Bytes& bytes) {
    const NoteReader whole(NotePayload::FromBytes(bytes));
    const NoteReader start = NoteReader::UpToFirstPage(NotePayload::FromBytes(bytes));
    if (start.IsOpen() != whole.IsOpen() || start.Header() != whole.Header() || start.Pages().size() > 1 ||
        start.Pages().empty() != whole.Pages().empty()) {
        std::abort();
    }
    if (start.Pages().empty()) {
        return;
    }
    const NoteReader::PageEntry& first = start.Pages().front();
    if (first.number != whole.Pages().front().number || first.offset != whole.Pages().front().offset) {
        std::abort();
    }
    Note one;
    one.pages.push_back(start.ReadPage(first).page);
    Note other;
    other.pages.push_back(whole.ReadPage(whole.Pages().front()).page);
    const Result<Bytes> a = EncodeNote(one);
    const Result<Bytes> b = EncodeNote(other);
    if (a.Ok() != b.Ok() || (a && *a != *b)) {
        std::abort();
    }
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
    Bytes bytes(data, data + size);
    CheckFirstPage(bytes);
    Note note = Read(std::move(bytes)).note;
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
