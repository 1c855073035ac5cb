#pragma once

#include "editor/core/store/page_file.h"

namespace kuralim::editor {

/// The letter behind "KN" in the name of a page's file.
enum class StoreFile : char {
    Text = 'T',
    Drawing = 'B',
    Music = 'M',
    Picture = 'G',
    Sound = 'W',
    Midi = 'X',
    Movie = 'Y',
    Other = 'Z',
    Video = 'V',
    Sample = 'N',  ///< What an object tool works on.
};

/// For the kinds of objects.
StoreFile StoreFileOf(CellKind kind);

/// What belongs to the note as a whole.
struct NoteFrontMatter {
    NoteHeader header;
    NoteFonts fonts;
};

/// The open note as files in a folder, so that it outlives a crash. Pages count from 0.
class PageFiles {
public:
    struct Entry {
        StoreFile file;
        /// From 1 for objects, else 0.
        int number;
        Path path;
        int page;
    };

    explicit PageFiles(Path folder) : m_folder(std::move(folder)) {}

    const Path& Folder() const { return m_folder; }
    /// `extension` has its dot.
    Path NameOf(StoreFile file, int page, int number = 0, const Sjis& extension = ".TMP") const;
    std::vector<Entry> ListPageFiles(int page) const;
    std::vector<Entry> ListAllPageFiles() const;

    /// IsDamaged() when the file makes no sense. `defaultLevel` goes to an empty last paragraph.
    Result<PageFile> LoadPageText(int page, int defaultLevel = 0) const;
    Status SavePageText(int page, const PageFile& file) const;

    Result<NoteFrontMatter> ReadHeaderTemp() const;
    Status WriteHeaderTemp(const NoteFrontMatter& front) const;

    /// With `keepHandOver`, a note that could not be saved stays, and its author's session file.
    void DeleteSessionTempFiles(bool keepHandOver) const;

private:
    Path m_folder;
};

}  // namespace kuralim::editor
