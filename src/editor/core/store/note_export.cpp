#include "editor/core/store/note_export.h"

#include "base/file.h"
#include "editor/core/store/object_files.h"
#include "formats/note/writer.h"

namespace kuralim::editor {
namespace {

using Fault = ExportResult::Fault;

/// An object whose file is missing gets an empty one, and is left out of the note.
Result<NoteObject> ObjectOf(const CellRecord& cell, const Path& file, const PictureCompression& compression) {
    Result<NotePayload> payload = NotePayload();
    if (!file.empty()) {
        payload = cell.kind == CellKind::Picture ? WritePictureBlock(file, {cell.width, cell.height}, compression)
                                                 : NotePayload::FromFile(file);
    }
    if (!payload) {
        return payload.Error();
    }
    return NoteObject::Make(static_cast<ObjectKind>(cell.kind), file.Extension(), std::move(*payload), cell.width,
                            cell.height, cell.style);
}

Status WritePageBlocks(const PageFile& file, const ObjectFiles& files, const PictureCompression& compression,
                       PageEdges edges, NotePage& page) {
    const std::size_t cells = edges == PageEdges::Cut ? file.visibleCells.value_or(SIZE_MAX) : SIZE_MAX;
    PageText text{file.text.Paragraphs(cells), file.text.targets, file.text.messages, {}};
    for (const Paragraph& paragraph : text.paragraphs) {
        for (const CellRecord& cell : paragraph.cells) {
            if (!cell.IsObject()) {
                continue;
            }
            Result<NoteObject> object = ObjectOf(cell, files.GetFileName(cell), compression);
            if (!object) {
                return object.Error();
            }
            text.objects.push_back(std::move(*object));
        }
    }
    page.items = EncodePageText(text, file.values.TextColourIndex());
    return {};
}

NotePage PageWith(const PageValues& values) {
    NotePage page;
    page.writingMode = values.writingMode;
    page.background.emplace().colours = values.colours;
    page.hideNext = values.hideNext;
    page.hideBack = values.hidePrevious;
    page.autoSeconds = values.autoSeconds;
    page.autoPage = values.autoPage;
    return page;
}

ExportResult WritePage(const PageFiles& store, int index, const PictureCompression& compression, PageEdges edges,
                       NoteWriter& writer) {
    const int number = index + 1;
    const Result<PageFile> file = store.LoadPageText(index);
    if (!file) {
        return {Fault::PageMissing, file.Error(), number};
    }
    const ObjectFiles files(store, index);
    NotePage page = PageWith(file->values);
    if (!files.Drawing().empty()) {
        const Result<NotePayload> drawing = SavePageImage(files.Drawing(), file->values.colours.paper, compression);
        if (!drawing) {
            return {Fault::TempFile, drawing.Error(), number};
        }
        page.background->drawing = *drawing;
    }
    if (!files.Music().empty()) {
        const Result<NotePayload> music = NotePayload::FromFile(files.Music());
        if (!music) {
            return {Fault::PageMissing, music.Error(), number};
        }
        page.music = NoteMusic{file->values.musicRepeat, *music};
    }
    Status written = WritePageBlocks(*file, files, compression, edges, page);
    if (written) {
        written = writer.AddPage(page);
    }
    return {written ? Fault::None : Fault::PageFailed, written, number};
}

}  // namespace

ExportResult WriteNoteFile(const PageFiles& store, ByteView prefix, const NoteFrontMatter& front,
                           const PictureCompression& compression, const Path& target, PageEdges edges) {
    FileReplacement file(target);
    NoteWriter writer([&file](ByteView piece) { return file.Write(piece); });
    const int pageCount = front.header.PageCount();
    Status status = writer.Begin(prefix, front.header, front.fonts, pageCount);
    for (int index = 0; status && index < pageCount; ++index) {
        if (const ExportResult page = WritePage(store, index, compression, edges, writer); page.fault != Fault::None) {
            return page;
        }
    }
    status = writer.End();
    if (status) {
        status = file.Commit();
    }
    return {status ? Fault::None : Fault::TempFile, status};
}

}  // namespace kuralim::editor
