#pragma once

#include <vector>

#include "formats/note/blocks.h"
#include "formats/note/note.h"

namespace kuralim {

/// Reads a note page by page. Opening walks the blocks once, checking every length, and loads no text and no media.
/// The pages before a damage stay readable.
class NoteReader {
public:
    /// Where a page lies in the file.
    struct PageEntry {
        int number = 0;
        /// Just behind the page's digits.
        std::uint64_t offset = 0;
    };

    /// A page as far as it could be read.
    struct PageResult {
        NotePage page;
        NoteFault fault = NoteFault::None;
    };

    explicit NoteReader(const Path& path);
    explicit NoteReader(NotePayload file);
    /// Reads only as far as the first page, which can so be shown before a long note has been indexed. Pages(),
    /// Fonts() and Fault() cover only that stretch.
    static NoteReader UpToFirstPage(NotePayload file);

    /// Whether a header was found. If not, Fault() is CannotOpen, NotANote or ReadFailed.
    bool IsOpen() const { return m_open; }
    /// What ended the walk; a damage lies in the last of Pages().
    NoteFault Fault() const { return m_fault; }
    /// The system's reason for CannotOpen, or for ReadFailed at the header.
    Status SystemError() const { return m_systemError; }

    /// Empty, or the 256 bytes before the header.
    const Bytes& Prefix() const { return m_prefix; }
    /// Its page count is not checked, neither for its range nor against Pages().
    const NoteHeader& Header() const { return m_header; }
    /// The note's fonts; `fallback` gives the levels that it does not define.
    NoteFonts Fonts(NoteFonts fallback) const;

    /// In the order of the file.
    const std::vector<PageEntry>& Pages() const { return m_pages; }
    /// The first page with that number, or null.
    const PageEntry* FindPage(int number) const;
    /// Loads the page's text; its media stay in the file.
    PageResult ReadPage(const PageEntry& entry) const;
    /// A missing page is an empty one with the fault Truncated.
    PageResult ReadPage(int number) const;

    /// The number of the first page with a drawing, picture, music or object; 0 when none lies before the end of the
    /// note or its damage.
    int FirstMediaPage() const { return m_firstMediaPage.value_or(0); }

private:
    NoteReader(NotePayload file, bool upToFirstPage);
    void Open();
    void Index();

    NotePayload m_file;
    bool m_upToFirstPage = false;
    bool m_open = false;
    NoteFault m_fault = NoteFault::None;
    Status m_systemError;
    Bytes m_prefix;
    NoteHeader m_header;
    NotePayload m_fonts;
    std::vector<PageEntry> m_pages;
    std::optional<int> m_firstMediaPage;
};

struct NoteResult {
    /// With the whole pages before any damage. A page that only lacks "ENDD" behind it does not count as whole.
    Note note;
    NoteFault fault = NoteFault::None;
};

NoteResult ReadNote(const NoteReader& reader);

/// Reads nothing but the header; IsDamaged() when the file is not a note.
Result<NoteHeader> ReadNoteHeader(const Path& path);

inline constexpr int kMediaScanUnreadable = -1;
inline constexpr int kMediaScanNotANote = -2;

/// The first page with media, 0 for a note of text only, or one of the two failures above.
int FindFirstMediaPage(const Path& path);

}  // namespace kuralim
