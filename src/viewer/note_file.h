#pragma once

#include <optional>

#include "formats/note/reader.h"
#include "page/renderer.h"

namespace kuralim::viewer {

/// Why a page could not be shown whole.
enum class LoadError {
    None,
    ReadFailed,
    EndedEarly,
    PictureDamaged,
    PictureUnknown,
    NoRoomForTemporaryFile,
    NoMemoryForTemporaryFile,
    NoMemory,
};

LoadError LoadErrorOf(page::RenderFault fault);

/// The given settings, with the note's fonts and the line gap of its version.
page::RenderOptions RenderOptionsOf(const NoteReader& note, const DeskSettings::Drawing& settings,
                                    const NoteFonts& fallbackFonts);

/// The note being read. The file stays open, so it can be read to its end even when it is replaced meanwhile.
/// Pages count from 0.
class CNoteFile {
public:
    enum class OpenResult { Opened, CannotOpen, NotANote, NetworkTrouble };

    struct LoadedPage {
        /// As far as it could be read.
        NotePage page;
        LoadError error = LoadError::None;
    };

    /// After a failure no note is open.
    OpenResult Open(const Path& path);
    /// As above, with the file that `path` has been opened as.
    OpenResult Open(const Path& path, NotePayload file);
    /// As above, with the file that `path` has been opened and indexed as.
    OpenResult Open(const Path& path, NoteReader reader);
    /// Reads the file anew, for another try at a page. After a failure the note stays as it was.
    void Reopen();
    void Close() { m_reader.reset(); }

    bool IsOpen() const { return m_reader.has_value(); }
    const Path& FilePath() const { return m_path; }
    /// 0 while no note is open.
    int PageCount() const { return IsOpen() ? Header().PageCount() : 0; }
    bool HasPage(int index) const { return index >= 0 && index < PageCount(); }

    // For an open note only.
    const NoteHeader& Header() const { return m_reader->Header(); }
    LoadedPage ReadPage(int index) const;
    /// Where the page's blocks begin; nothing when the file lacks it.
    std::optional<std::uint64_t> PageOffset(int index) const;
    /// The given settings, with the note's fonts and the line gap of its version.
    page::RenderOptions RenderOptions(const DeskSettings::Drawing& settings, const NoteFonts& fallbackFonts) const;

private:
    OpenResult Take(NoteReader reader);

    Path m_path;
    std::optional<NoteReader> m_reader;
};

/// The page count of a note file; 0 for anything else.
int NotePageCount(const Path& path);

}  // namespace kuralim::viewer
