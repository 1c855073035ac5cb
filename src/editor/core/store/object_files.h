#pragma once

#include <map>

#include "editor/core/store/page_files.h"

namespace kuralim::editor {

/// The files of one page: its drawing, its music and a private copy of each object. An object's cell carries the
/// number of its file, and no file is ever renumbered, so the page's text file fits its objects at every moment.
class ObjectFiles {
public:
    /// The most objects of one kind on a page.
    static constexpr int kMaxNumber = 219;

    enum class Fault { None, PageFull, CopyFailed };

    struct Added {
        Fault fault = Fault::None;
        /// To be inserted into the text.
        CellRecord cell{};

        explicit operator bool() const { return fault == Fault::None; }
    };

    ObjectFiles(PageFiles store, int page);

    /// Empty when the file is missing.
    Path GetFileName(const CellRecord& object) const { return Find(StoreFileOf(object.kind), FileNumberOf(object)); }
    Path Drawing() const { return Find(StoreFile::Drawing, 0); }
    Path Music() const { return Find(StoreFile::Music, 0); }

    /// The number that the next object of that kind gets; above kMaxNumber when the page is full.
    int GetSequence(CellKind kind) const;
    /// Lets `write` make the file of a new object, under the name that it is given.
    Added Add(CellKind kind, const Sjis& extension, const std::function<Status(const Path&)>& write);
    /// Copies `source`, unless it is already the file that the new object is to have.
    Added AddFile(CellKind kind, const Path& source);
    /// Whether the file belongs to the page.
    bool Holds(const Path& file) const;
    /// What the page's next object of that kind will be called.
    Path NextName(CellKind kind, const Sjis& extension) const;

    /// Clip numbers count from 0: one series for pictures and one for all other objects. The copies outlive the editor.
    Status CopyToClip(const CellRecord& object, int clipNumber) const;
    /// Empty when there is no such copy.
    Path FindClip(CellKind kind, int clipNumber) const;
    Added PasteFromClip(CellKind kind, int clipNumber);

    /// Lets `write` make the page's drawing or music. The file it replaces goes only when the new one is whole.
    Status Replace(StoreFile file, const Sjis& extension, const std::function<Status(const Path&)>& write);
    Status SetFromFile(StoreFile file, const Path& source);
    Status Delete(StoreFile file);

    /// Deletes the files of objects that `text` no longer holds. Only for a page that has been stored and has no undo
    /// snapshots. False when there were none.
    bool Compact(const FlowText& text);

private:
    Path Find(StoreFile file, int number) const;

    PageFiles m_store;
    int m_page;
    std::map<std::pair<StoreFile, int>, Path> m_files;
};

}  // namespace kuralim::editor
