#include "viewer/note_file.h"

namespace kuralim::viewer {
namespace {

/// The editors before this version left room between lines.
constexpr char kFirstVersionWithoutLineGap[] = "9700";
constexpr int kOldLineGap = 3;

}  // namespace

LoadError LoadErrorOf(page::RenderFault fault) {
    switch (fault) {
    case page::RenderFault::None: return LoadError::None;
    case page::RenderFault::ReadFailed: return LoadError::ReadFailed;
    case page::RenderFault::Truncated: return LoadError::EndedEarly;
    case page::RenderFault::PictureDamaged: return LoadError::PictureDamaged;
    case page::RenderFault::PictureUnknown: return LoadError::PictureUnknown;
    case page::RenderFault::NoMemory: return LoadError::NoMemory;
    }
    return LoadError::None;
}

CNoteFile::OpenResult CNoteFile::Open(const Path& path) {
    Close();
    m_path = path;
    return Take(NoteReader(path));
}

CNoteFile::OpenResult CNoteFile::Open(const Path& path, NotePayload file) {
    Close();
    m_path = path;
    return Take(NoteReader(std::move(file)));
}

CNoteFile::OpenResult CNoteFile::Open(const Path& path, NoteReader reader) {
    Close();
    m_path = path;
    return Take(std::move(reader));
}

CNoteFile::OpenResult CNoteFile::Take(NoteReader reader) {
    if (reader.Fault() == NoteFault::CannotOpen) {
        return OpenResult::CannotOpen;
    }
    if (!reader.IsOpen()) {
        return reader.Fault() == NoteFault::ReadFailed ? OpenResult::NetworkTrouble : OpenResult::NotANote;
    }
    if (reader.Header().PageCount() < 1 || reader.Header().PageCount() > NoteHeader::kMaxPages) {
        return OpenResult::NotANote;
    }
    m_reader = std::move(reader);
    return OpenResult::Opened;
}

void CNoteFile::Reopen() {
    CNoteFile fresh;
    if (fresh.Open(m_path) == OpenResult::Opened && fresh.PageCount() == PageCount()) {
        *this = std::move(fresh);
    }
}

CNoteFile::LoadedPage CNoteFile::ReadPage(int index) const {
    NoteReader::PageResult read = m_reader->ReadPage(index + 1);
    // A note that lacks only its end mark is taken as whole, unless that already happens on its first page.
    if (read.fault == NoteFault::None || (read.fault == NoteFault::MissingEnd && index > 0)) {
        return {std::move(read.page)};
    }
    return {std::move(read.page), read.fault == NoteFault::ReadFailed ? LoadError::ReadFailed : LoadError::EndedEarly};
}

std::optional<std::uint64_t> CNoteFile::PageOffset(int index) const {
    const NoteReader::PageEntry* entry = m_reader->FindPage(index + 1);
    return entry ? std::optional(entry->offset) : std::nullopt;
}

page::RenderOptions CNoteFile::RenderOptions(const DeskSettings::Drawing& settings,
                                             const NoteFonts& fallbackFonts) const {
    return RenderOptionsOf(*m_reader, settings, fallbackFonts);
}

page::RenderOptions RenderOptionsOf(const NoteReader& note, const DeskSettings::Drawing& settings,
                                    const NoteFonts& fallbackFonts) {
    return {
        .settings = settings,
        .wideAutoUrls = true,
        .fonts = note.Fonts(fallbackFonts),
        .lineGap = note.Header().Get(NoteField::Version) < Sjis(kFirstVersionWithoutLineGap) ? kOldLineGap : 0,
    };
}

int NotePageCount(const Path& path) {
    const Result<NoteHeader> header = ReadNoteHeader(path);
    return header ? header->PageCount() : 0;
}

}  // namespace kuralim::viewer
