#pragma once

#include "editor/core/store/page_files.h"

namespace kuralim::editor {

/// Inserts, reorders and drops the pages of a store. Links and automatic jumps follow the pages that they lead to;
/// those to a dropped page go. An object serves one change, which is made whole or not at all. Pages count from 0.
class PageArrangement {
public:
    PageArrangement(PageFiles store, int pageCount);
    ~PageArrangement();
    PageArrangement(const PageArrangement&) = delete;
    PageArrangement& operator=(const PageArrangement&) = delete;

    /// The store's, after the change.
    int PageCount() const { return m_pageCount; }

    /// An empty store for the pages of `InsertIncoming`.
    const PageFiles& Incoming() const { return m_incoming; }
    /// Their links must already be those of their new place.
    Status InsertIncoming(int position, int count);
    Status InsertBlank(int position, const PageValues& values);
    Status InsertCopy(int position, int page);

    /// `order` holds the old numbers of the pages that stay. When it is empty, one page with `blank` values remains.
    Status Reorder(const std::vector<int>& order, const PageValues& blank = {});

private:
    /// Where each old page goes; nothing for one that is dropped.
    using Places = std::vector<std::optional<int>>;

    struct Move {
        Path from;
        Path to;
    };

    Places PlacesAroundGap(int position, int count) const;
    Status CopyPageFiles(int page);
    Status Apply(const Places& places, int incomingPosition, int incomingCount);
    Status MovePageFiles(const std::vector<Move>& moves);

    PageFiles m_store;
    int m_pageCount;
    Path m_scratch;
    PageFiles m_incoming;
    /// Text files with renumbered links, under their old page numbers.
    PageFiles m_renumbered;
    /// Files that have left their old names.
    PageFiles m_parked;
    /// A failure could not be undone, so the scratch folder holds files of the note.
    bool m_keepScratch = false;
};

}  // namespace kuralim::editor
