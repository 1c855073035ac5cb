#include "editor/core/store/page_files.h"

#include <charconv>

#include "base/files.h"
#include "base/format.h"
#include "formats/leftovers.h"

namespace kuralim::editor {
namespace {

/// The two hexadecimal digits of the first page in file names.
constexpr int kFirstPageDigits = 0x11;
constexpr std::size_t kLetterOffset = 2;
constexpr std::size_t kStemSize = 7;
constexpr std::size_t kDigits = 4;
/// Other files of the editor, such as pictures on their way to a folder, have any digits.
constexpr std::string_view kPageFileLetters = "TBMGWXYZV";
constexpr std::size_t kFaceWidth = NoteFont::kMaxFaceSize + 1;

Path HeaderFileIn(const Path& folder) {
    return Leftover{LeftoverKind::WorkingCopy, folder}.HeaderFile();
}

std::vector<PageFiles::Entry> ListEntries(const Path& folder, const Sjis& pattern) {
    std::vector<PageFiles::Entry> entries;
    for (const FileInfo& file : ListFiles(folder, pattern)) {
        const std::string stem = file.name.Before(".").Upper().Raw();
        const char* end = stem.data() + stem.size();
        int digits = 0;
        if (stem.size() != kStemSize || std::from_chars(end - kDigits, end, digits, 16).ptr != end) {
            continue;
        }
        const auto kind = static_cast<StoreFile>(stem[kLetterOffset]);
        const int page = digits / 0x100 - kFirstPageDigits;
        if (page >= 0 && page < NoteHeader::kMaxPages && kPageFileLetters.find(stem[kLetterOffset]) != stem.npos) {
            entries.push_back({kind, digits % 0x100, file.path, page});
        }
    }
    return entries;
}

}  // namespace

StoreFile StoreFileOf(CellKind kind) {
    switch (kind) {
    case CellKind::Picture: return StoreFile::Picture;
    case CellKind::Sound: return StoreFile::Sound;
    case CellKind::Midi: return StoreFile::Midi;
    case CellKind::Movie: return StoreFile::Movie;
    case CellKind::Video: return StoreFile::Video;
    default: return StoreFile::Other;
    }
}

Path PageFiles::NameOf(StoreFile file, int page, int number, const Sjis& extension) const {
    return m_folder / Format("KN%c%02X%02X%s", file, kFirstPageDigits + page, number, extension);
}

std::vector<PageFiles::Entry> PageFiles::ListPageFiles(int page) const {
    return ListEntries(m_folder, Format("KN?%02X*", kFirstPageDigits + page));
}

std::vector<PageFiles::Entry> PageFiles::ListAllPageFiles() const {
    return ListEntries(m_folder, "KN*");
}

Result<PageFile> PageFiles::LoadPageText(int page, int defaultLevel) const {
    const Result<Bytes> bytes = ReadFile(NameOf(StoreFile::Text, page));
    if (!bytes) {
        return bytes.Error();
    }
    std::optional<PageFile> file = DecodePageFile(*bytes, defaultLevel);
    if (!file) {
        return Status::Damaged();
    }
    return std::move(*file);
}

Status PageFiles::SavePageText(int page, const PageFile& file) const {
    return ReplaceFile(NameOf(StoreFile::Text, page), EncodePageFile(file));
}

Result<NoteFrontMatter> PageFiles::ReadHeaderTemp() const {
    const Result<Bytes> bytes = ReadFile(HeaderFileIn(m_folder));
    if (!bytes) {
        return bytes.Error();
    }
    ByteReader in(*bytes);
    NoteFrontMatter front{NoteHeader(in.Take(NoteHeader::kSize)), {}};
    for (NoteFont& font : front.fonts) {
        font.face = Sjis::FromField(in.Take(kFaceWidth));
        font.points = in.U8();
    }
    if (!in.Ok()) {
        return Status::Damaged();
    }
    return front;
}

Status PageFiles::WriteHeaderTemp(const NoteFrontMatter& front) const {
    Bytes bytes = ToBytes(front.header.View());
    ByteWriter out(bytes);
    for (const NoteFont& font : front.fonts) {
        out.Field(font.face.Left(NoteFont::kMaxFaceSize).View(), kFaceWidth);
        out.U8(font.points);
    }
    return ReplaceFile(HeaderFileIn(m_folder), bytes);
}

void PageFiles::DeleteSessionTempFiles(bool keepHandOver) const {
    // The header goes first: without it, the pages that remain after a failure are no leftover.
    RemoveFile(HeaderFileIn(m_folder)).Ignore();
    for (const Path& file : ListEditorFiles(m_folder)) {
        if (!keepHandOver || !file.Name().StartsWithNoCase("KNP")) {
            RemoveFile(file).Ignore();
        }
    }
}

}  // namespace kuralim::editor
