#include "publishing/pages/notes/note_converter.h"

#include <array>
#include <new>

#include "publishing/pages/notes/horizontal_page.h"
#include "publishing/pages/notes/page_frames.h"
#include "publishing/pages/notes/players.h"
#include "publishing/pages/notes/vertical_page.h"

namespace kuralim::publishing {
namespace {

NoteColour OldColour(int index) {
    constexpr std::array<int, kStandardColourCount> kStandardIndexes{0, 4,  1, 5,  2,  6,  3,  7,
                                                                     8, 12, 9, 13, 10, 14, 11, 15};
    return StandardColour(kStandardIndexes.at(index));
}

PageColours ColoursOf(const NoteBackground& background, bool oldNote) {
    if (const auto& indexes = background.indexes; indexes && oldNote) {
        return {OldColour(indexes->paper), OldColour(indexes->text), OldColour(indexes->link)};
    }
    return background.colours;
}

template <class Layout>
void LayOut(const NotePage& page, PageFiles& files, Layout& layout, void (Layout::*takeText)(const Sjis&)) {
    for (const NoteItem& item : page.items) {
        if (const auto* text = std::get_if<NoteText>(&item)) {
            (layout.*takeText)(text->bytes);
        } else if (const std::optional<ExportedFile> file = files.Export(std::get<NoteObject>(item))) {
            layout.Add(*file);
        }
    }
}

void ConvertPage(NoteConversion& conversion, const NotePage& page) {
    PageFiles files(conversion, page.number);
    const NoteBackground background = page.background.value_or(NoteBackground());
    const PageColours colours = ColoursOf(background, conversion.IsOld());
    const std::optional<ExportedFile> drawing = files.ExportBackground(background.drawing);

    Sjis body;
    if (page.writingMode == WritingMode::Horizontal) {
        HorizontalPage layout(conversion, colours, drawing);
        LayOut(page, files, layout, &HorizontalPage::WriteTextRun);
        body = layout.Finish();
    } else {
        VerticalPage layout(conversion, page, colours, drawing);
        LayOut(page, files, layout, &VerticalPage::DrawVerticalText);
        body = layout.Finish(files);
    }
    if (page.music) {
        if (const std::optional<ExportedFile> music = files.ExportMusic(page.music->file)) {
            body += MusicLine(*music, page.music->repeat);
        }
    }
    WritePageFrames(conversion, page, body);
}

}  // namespace

bool NoteConverter::ConvertNote(const NoteReader& note, const Path& folder, const ConversionContext& context) {
    return m_drawing.Draw([&](page::GlyphFonts& glyphs) { return ConvertPages(note, folder, context, glyphs); });
}

bool NoteConverter::ConvertPages(const NoteReader& note, const Path& folder, const ConversionContext& context,
                                 page::GlyphFonts& glyphs) {
    const int failuresBefore = m_files.FailureCount();
    if (note.FindPage(1) == nullptr || !m_files.MakeFolders(folder / "img")) {
        return false;
    }
    NoteConversion conversion{note, context, folder, m_files, glyphs};
    try {
        WriteWhoPage(conversion);
        for (const NoteReader::PageEntry& entry : note.Pages()) {
            // Of two pages with one number, the viewer shows the first.
            if (note.FindPage(entry.number) == &entry) {
                ConvertPage(conversion, note.ReadPage(entry).page);
            }
        }
    } catch (const std::bad_alloc&) {
        m_files.Watcher().Tell("ERR", "メモリーが足りません。");
        return false;
    }
    return m_files.FailureCount() == failuresBefore;
}

}  // namespace kuralim::publishing
