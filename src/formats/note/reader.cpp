#include "formats/note/reader.h"

#include <algorithm>

#include "formats/note/page_parser.h"

namespace kuralim {
namespace {

constexpr std::uint64_t kLongestFontBlock = 256;

struct NoteStart {
    Bytes prefix;
    NoteHeader header;
};

Result<NoteStart> ReadStart(const NotePayload& file) {
    const Result<Bytes> bytes = file.Part(0, 2 * NoteHeader::kSize).Read();
    if (!bytes) {
        return bytes.Error();
    }
    for (const std::size_t offset : {std::size_t{0}, NoteHeader::kSize}) {
        const NoteHeader header(Slice(*bytes, offset));
        if (header.HasMagic() && bytes->size() >= offset + NoteHeader::kSize) {
            return NoteStart{ToBytes(Slice(*bytes, 0, offset)), header};
        }
    }
    return Status::Damaged();
}

bool HoldsMedia(const NoteBlock& block) {
    switch (block.tag) {
    case NoteTag::Background: return !block.payload.empty();
    case NoteTag::Picture:
    case NoteTag::Bubble:
    case NoteTag::Music:
    case NoteTag::Wave:
    case NoteTag::Object:
    case NoteTag::Vtr: return true;
    default: return false;
    }
}

}  // namespace

NoteReader::NoteReader(const Path& path) {
    Result<File> file = File::Open(path);
    if (!file) {
        m_fault = NoteFault::CannotOpen;
        m_systemError = file.Error();
        return;
    }
    m_file = NotePayload::FromOpenFile(std::move(*file));
    Open();
}

NoteReader::NoteReader(NotePayload file) : NoteReader(std::move(file), false) {}

NoteReader::NoteReader(NotePayload file, bool upToFirstPage) : m_file(std::move(file)), m_upToFirstPage(upToFirstPage) {
    Open();
}

NoteReader NoteReader::UpToFirstPage(NotePayload file) {
    return {std::move(file), true};
}

void NoteReader::Open() {
    Result<NoteStart> start = ReadStart(m_file);
    if (!start) {
        m_systemError = start.Error();
        m_fault = m_systemError.IsDamaged() ? NoteFault::NotANote : NoteFault::ReadFailed;
        return;
    }
    m_prefix = std::move(start->prefix);
    m_header = start->header;
    m_open = true;
    Index();
}

void NoteReader::Index() {
    NoteBlockWalker walker(m_file, m_prefix.size() + NoteHeader::kSize);
    while (const std::optional<NoteBlock> block = walker.Next()) {
        if (block->tag == NoteTag::Page) {
            if (m_upToFirstPage && !m_pages.empty()) {
                break;
            }
            m_pages.push_back({Sjis::FromBytes(block->head).ToInt(), walker.Position()});
        } else if (block->tag == NoteTag::Font && block->payload.size() <= kLongestFontBlock) {
            m_fonts = block->payload;
        } else if (!m_firstMediaPage && HoldsMedia(*block)) {
            m_firstMediaPage = m_pages.empty() ? 0 : m_pages.back().number;
        }
    }
    m_fault = walker.Fault();
}

NoteFonts NoteReader::Fonts(NoteFonts fallback) const {
    const Bytes bytes = m_fonts.Head(kLongestFontBlock);
    ByteView rest = bytes;
    for (NoteFont& font : fallback) {
        if (rest.size() < 2) {
            break;
        }
        const Sjis face = Sjis::FromField(rest.subspan(1));
        font = {rest[0], face.Left(NoteFont::kMaxFaceSize)};
        rest = Slice(rest, face.size() + 2);
    }
    return fallback;
}

const NoteReader::PageEntry* NoteReader::FindPage(int number) const {
    const auto found =
        std::find_if(m_pages.begin(), m_pages.end(), [number](const PageEntry& page) { return page.number == number; });
    return found == m_pages.end() ? nullptr : &*found;
}

NoteReader::PageResult NoteReader::ReadPage(const PageEntry& entry) const {
    PageResult result;
    result.page.number = entry.number;
    PageParser parser(result.page);
    NoteBlockWalker walker(m_file, entry.offset);
    while (const std::optional<NoteBlock> block = walker.Next()) {
        if (block->tag == NoteTag::Page) {
            return result;
        }
        result.fault = parser.Take(*block);
        if (result.fault != NoteFault::None) {
            return result;
        }
    }
    result.fault = walker.Fault();
    return result;
}

NoteReader::PageResult NoteReader::ReadPage(int number) const {
    if (const PageEntry* entry = FindPage(number)) {
        return ReadPage(*entry);
    }
    PageResult missing;
    missing.page.number = number;
    missing.fault = m_fault == NoteFault::ReadFailed ? m_fault : NoteFault::Truncated;
    return missing;
}

NoteResult ReadNote(const NoteReader& reader) {
    NoteResult result{{reader.Prefix(), reader.Header(), reader.Fonts(UsualNoteFonts()), {}}, reader.Fault()};
    for (const NoteReader::PageEntry& entry : reader.Pages()) {
        NoteReader::PageResult read = reader.ReadPage(entry);
        if (read.fault != NoteFault::None) {
            result.fault = read.fault;
            break;
        }
        result.note.pages.push_back(std::move(read.page));
    }
    return result;
}

Result<NoteHeader> ReadNoteHeader(const Path& path) {
    Result<File> file = File::Open(path);
    if (!file) {
        return file.Error();
    }
    const Result<NoteStart> start = ReadStart(NotePayload::FromOpenFile(std::move(*file)));
    if (!start) {
        return start.Error();
    }
    return start->header;
}

int FindFirstMediaPage(const Path& path) {
    const NoteReader reader(path);
    if (reader.Fault() == NoteFault::NotANote) {
        return kMediaScanNotANote;
    }
    const int page = reader.FirstMediaPage();
    return page > 0 || reader.Fault() == NoteFault::None ? page : kMediaScanUnreadable;
}

}  // namespace kuralim
