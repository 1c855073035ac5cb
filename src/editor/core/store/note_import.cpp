#include "editor/core/store/note_import.h"

#include <map>
#include <set>

#include "base/file.h"
#include "base/files.h"
#include "editor/core/store/object_files.h"
#include "formats/note/reader.h"
#include "pictures/picture.h"

namespace kuralim::editor {
namespace {

/// The file extension that a picture's first bytes call for; empty for anything else.
Sjis GetPictureExtension(const NotePayload& file) {
    constexpr std::size_t kEnoughToRecognise = 1024;
    switch (pictures::RecognisePicture(file.Head(kEnoughToRecognise))) {
    case pictures::PictureFormat::Bmp: return ".BMP";
    case pictures::PictureFormat::Gif: return ".GIF";
    case pictures::PictureFormat::Png: return ".PNG";
    case pictures::PictureFormat::Jpeg: return ".JPG";
    default: return {};
    }
}

/// The type bytes come from outside and end up in a file name.
Sjis SafeExtension(const Sjis& type) {
    Sjis extension;
    const Sjis bytes = Sjis::FromField(type.View());
    for (const char byte : bytes.Raw()) {
        const bool isLetter = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
        extension += isLetter || (byte >= '0' && byte <= '9') ? byte : '_';
    }
    return extension.empty() ? extension : "." + extension.Upper();
}

Sjis ExtensionOf(const NoteObject& object, CellKind kind) {
    if (Sjis picture = kind == CellKind::Picture ? GetPictureExtension(object.file) : Sjis(); !picture.empty()) {
        return picture;
    }
    if (const Sjis plain = object.Extension(); !plain.empty()) {
        return "." + plain;
    }
    return object.block == NoteObject::Block::Typed ? SafeExtension(object.type) : Sjis(".TMP");
}

LoadError ErrorOf(NoteFault fault) {
    switch (fault) {
    case NoteFault::None: return LoadError::None;
    case NoteFault::CannotOpen: return LoadError::CannotOpen;
    case NoteFault::NotANote:
    case NoteFault::ReadFailed: return LoadError::NotANote;
    case NoteFault::Truncated:
    case NoteFault::MissingEnd: return LoadError::Truncated;
    case NoteFault::BadLength: return LoadError::BadLength;
    }
    return LoadError::NotANote;
}

class NoteImport {
public:
    NoteImport(const PageFiles& store, const ImportOptions& options, bool asQuote)
        : m_store(store), m_options(options), m_asQuote(asQuote) {}

    LoadResult Run(const Path& note) {
        const NoteReader reader(note);
        if (!reader.IsOpen()) {
            const Status reason = reader.SystemError();
            Fail(ErrorOf(reader.Fault()), reason.Ok() ? Status::Damaged() : reason);
            return m_result;
        }
        m_result.front = {reader.Header(), m_asQuote ? m_options.fonts : reader.Fonts(m_options.fonts)};
        if (reader.Header().PageCount() > NoteHeader::kMaxPages) {
            Fail(LoadError::TooManyPages);
            return m_result;
        }
        ReadPages(reader);
        SettlePageCount();
        return m_result;
    }

private:
    void Fail(LoadError error, Status reason = Status::Damaged()) {
        if (m_result.error == LoadError::None && error != LoadError::None) {
            m_result.error = error;
            m_result.reason = reason;
        }
    }

    void ReadPages(const NoteReader& reader) {
        for (const NoteReader::PageEntry& entry : reader.Pages()) {
            if (entry.number < 1 || entry.number > NoteHeader::kMaxPages || m_stored.contains(entry.number)) {
                continue;
            }
            m_result.lastPage = entry.number;
            const NoteReader::PageResult read = reader.ReadPage(entry);
            Fail(ErrorOf(&entry == &reader.Pages().back() && read.fault == NoteFault::None ? reader.Fault()
                                                                                           : read.fault));
            if (m_result.error != LoadError::None) {
                return;
            }
            StoreLoadedPage(entry.number - 1, m_asQuote ? Quote(read.page) : Extract(read.page, entry.number - 1));
        }
        Fail(ErrorOf(reader.Fault()));
    }

    /// Leaves the header with the number of pages that can be edited, and the store with a file for each of them.
    void SettlePageCount() {
        NoteHeader& header = m_result.front.header;
        if (m_result.IsDamaged()) {
            header.SetPageCount(m_result.lastPage - 1 < 1 ? 1 : m_result.lastPage - 1);
        } else if (m_result.error != LoadError::None) {
            return;
        } else if (!m_asQuote && m_result.lastPage != 0 && m_result.lastPage != header.PageCount()) {
            Fail(LoadError::PagesMissing);
            return;
        } else if (header.PageCount() == 0) {
            header.SetPageCount(1);
        }
        for (int number = 1; number <= header.PageCount(); ++number) {
            if (!m_stored.contains(number)) {
                StoreLoadedPage(number - 1, {});
            }
        }
        // A page numbered beyond the count is no part of the note; its drawing or music must not turn up on a page
        // that the user adds there later.
        for (const PageFiles::Entry& entry : m_store.ListAllPageFiles()) {
            if (entry.page >= header.PageCount()) {
                RemoveFile(entry.path).Ignore();
            }
        }
    }

    static FlowText FlowOf(const PageText& text) {
        FlowText flow = FlowText::FromParagraphs(text.paragraphs, 0);
        flow.targets = text.targets;
        flow.messages = text.messages;
        return flow;
    }

    static PageFile Quote(const NotePage& page) { return {{}, FlowOf(DecodeQuotedText(page)), {}}; }

    PageFile Extract(const NotePage& page, int index) {
        PageFile file;
        file.values = {m_colours, page.hideNext, page.hideBack, page.autoSeconds, page.autoPage, page.writingMode};
        if (page.autoPage != 0) {
            const int shifted = page.autoPage + m_options.linkOffset;
            file.values.autoPage = shifted <= NoteHeader::kMaxPages ? shifted : 0;
        }
        if (page.background) {
            file.values.colours = m_colours = page.background->colours;
            if (const NotePayload& drawing = page.background->drawing; !drawing.empty()) {
                const Sjis extension = GetPictureExtension(drawing);
                Write(m_store.NameOf(StoreFile::Drawing, index, 0, extension.empty() ? ".TMP" : extension), drawing);
            }
        }
        if (page.music) {
            file.values.musicRepeat = page.music->repeat;
            const RiffOrMidi kind = RecogniseRiffOrMidi(page.music->file);
            if (kind == RiffOrMidi::Wave || kind == RiffOrMidi::Midi) {
                Write(m_store.NameOf(StoreFile::Music, index, 0, kind == RiffOrMidi::Wave ? ".WAV" : ".MID"),
                      page.music->file);
            }
        }
        const PageText text = DecodePageText(page, m_options.linkOffset);
        file.text = FlowOf(text);
        ExtractObjects(text.objects, index, file.text.cells);
        return file;
    }

    /// Numbers the cells of the objects, and drops those beyond the limit of their kind.
    void ExtractObjects(const std::vector<NoteObject>& objects, int index, Cells& cells) {
        std::map<CellKind, int> counters;
        auto object = objects.begin();
        for (CellRecord& cell : cells) {
            if (!cell.IsObject()) {
                continue;
            }
            if (const int number = ++counters[cell.kind]; number <= ObjectFiles::kMaxNumber) {
                cell.text = ObjectCell(cell.kind, number).text;
                Write(m_store.NameOf(StoreFileOf(cell.kind), index, number, ExtensionOf(*object, cell.kind)),
                      object->file);
            } else {
                cell = {};
            }
            ++object;
        }
        std::erase(cells, CellRecord());
    }

    void StoreLoadedPage(int index, const PageFile& file) {
        Write(m_store.NameOf(StoreFile::Text, index), NotePayload::FromBytes(EncodePageFile(file)));
        m_stored.insert(index + 1);
    }

    /// Without a sync, which would cost seconds on a long note: the note itself is still where it was.
    void Write(const Path& path, const NotePayload& payload) {
        struct Target {
            Result<File> file;
            Status state = file.Error();
            Status Write(ByteView bytes) { return state = state ? file->Write(bytes) : state; }
        } target{File::Open(path, File::Mode::Truncate)};
        const Status copied = payload.WriteTo(target);
        if (!target.state) {
            m_result.error = LoadError::TempFile;
            m_result.reason = target.state;
        } else if (!copied) {
            Fail(copied.Code() == ENOMEM ? LoadError::NoMemory : LoadError::NotANote, copied);
        }
    }

    const PageFiles& m_store;
    const ImportOptions& m_options;
    const bool m_asQuote;
    LoadResult m_result;
    std::set<int> m_stored;
    /// A page without colours of its own has those of the page before.
    PageColours m_colours;
};

}  // namespace

LoadResult ReadNoteFile(const Path& note, const PageFiles& store, const ImportOptions& options) {
    return NoteImport(store, options, false).Run(note);
}

LoadResult ReadNoteAsQuote(const Path& note, const PageFiles& store, const ImportOptions& options) {
    return NoteImport(store, options, true).Run(note);
}

}  // namespace kuralim::editor
