#include "editor/core/store/page_arrangement.h"

#include <algorithm>

#include "base/file.h"
#include "base/files.h"

namespace kuralim::editor {
namespace {

/// Maps page numbers as links hold them: from 1, with 0 for none.
class Renumbering {
public:
    Renumbering(const std::vector<std::optional<int>>& places, int newCount) : m_places(places), m_newCount(newCount) {}

    int operator()(int number) const {
        const int oldCount = static_cast<int>(m_places.size());
        if (number > oldCount) {
            // A link that led beyond the end still does.
            const int shifted = number + m_newCount - oldCount;
            return shifted <= NoteHeader::kMaxPages ? shifted : 0;
        }
        return number == 0 ? 0 : m_places[number - 1].value_or(-1) + 1;
    }

private:
    const std::vector<std::optional<int>>& m_places;
    int m_newCount;
};

/// Whether anything changed.
bool RenumberPageLinks(PageFile& page, const Renumbering& renumber) {
    const int autoPage = renumber(page.values.autoPage);
    bool changed = std::exchange(page.values.autoPage, autoPage) != autoPage;
    for (CellRecord& cell : page.text.cells) {
        if (cell.link < CellRecord::kFirstTarget && renumber(cell.link) != cell.link) {
            cell.link = static_cast<std::uint8_t>(renumber(cell.link));
            cell.message = cell.link != 0 ? cell.message : 0;
            changed = true;
        }
    }
    return changed;
}

/// Only text written in this session waits for the disk; the rest is also in the note, and 99 syncs take a second.
Status WriteTextFile(const PageFiles& store, int page, const PageFile& contents) {
    if (contents.visibleCells) {
        return store.SavePageText(page, contents);
    }
    Result<File> file = File::Open(store.NameOf(StoreFile::Text, page), File::Mode::Truncate);
    return file ? file->Write(EncodePageFile(contents)) : file.Error();
}

/// Gives whether the page's text file had to be written anew, which is done in `to`. One that is missing or damaged has
/// no links to keep right.
Result<bool> RenumberTextFile(const PageFiles& from, const PageFiles& to, int page, const Renumbering& renumber) {
    Result<PageFile> file = from.LoadPageText(page);
    if (!file && !file.Error().IsNotFound() && !file.Error().IsDamaged()) {
        return file.Error();
    }
    if (!file || !RenumberPageLinks(*file, renumber)) {
        return false;
    }
    const Status saved = WriteTextFile(to, page, *file);
    return saved ? Result<bool>(true) : saved;
}

Path NameIn(const PageFiles& store, int page, const PageFiles::Entry& entry) {
    return store.NameOf(entry.file, page, entry.number, entry.path.Extension());
}

}  // namespace

PageArrangement::PageArrangement(PageFiles store, int pageCount)
    : m_store(std::move(store)),
      m_pageCount(pageCount),
      m_scratch(m_store.Folder() / "ARRANGE"),
      m_incoming(m_scratch / "INCOMING"),
      m_renumbered(m_scratch / "RENUMBERED"),
      m_parked(m_scratch / "PARKED") {
    // A folder that cannot be made fails the first step that needs it.
    RemoveTree(m_scratch).Ignore();
    for (const PageFiles* part : {&m_incoming, &m_renumbered, &m_parked}) {
        MakeFolders(part->Folder()).Ignore();
    }
}

PageArrangement::~PageArrangement() {
    if (!m_keepScratch) {
        RemoveTree(m_scratch).Ignore();
    }
}

PageArrangement::Places PageArrangement::PlacesAroundGap(int position, int count) const {
    Places places;
    for (int page = 0; page < m_pageCount; ++page) {
        places.emplace_back(page < position ? page : page + count);
    }
    return places;
}

Status PageArrangement::InsertIncoming(int position, int count) {
    return Apply(PlacesAroundGap(position, count), position, count);
}

Status PageArrangement::InsertBlank(int position, const PageValues& values) {
    const Status saved = m_incoming.SavePageText(0, {values, {}, {}});
    return saved ? InsertIncoming(position, 1) : saved;
}

Status PageArrangement::CopyPageFiles(int page) {
    for (const PageFiles::Entry& entry : m_store.ListPageFiles(page)) {
        if (const Status copied = CopyFile(entry.path, NameIn(m_incoming, 0, entry)); !copied) {
            return copied;
        }
    }
    return {};
}

Status PageArrangement::InsertCopy(int position, int page) {
    if (const Status copied = CopyPageFiles(page); !copied) {
        return copied;
    }
    const Places places = PlacesAroundGap(position, 1);
    const Result<bool> renumbered = RenumberTextFile(m_incoming, m_incoming, 0, {places, m_pageCount + 1});
    return renumbered ? Apply(places, position, 1) : renumbered.Error();
}

Status PageArrangement::Reorder(const std::vector<int>& order, const PageValues& blank) {
    Places places(m_pageCount);
    for (int position = 0; position < std::ssize(order); ++position) {
        places[order[position]] = position;
    }
    if (!order.empty()) {
        return Apply(places, 0, 0);
    }
    const Status saved = m_incoming.SavePageText(0, {blank, {}, {}});
    return saved ? Apply(places, 0, 1) : saved;
}

// All that is slow or needs room on the disk comes first and leaves the store alone; then only names change.
Status PageArrangement::Apply(const Places& places, int incomingPosition, int incomingCount) {
    const auto kept = std::ranges::count_if(places, [](const std::optional<int>& place) { return place.has_value(); });
    const int newCount = static_cast<int>(kept) + incomingCount;
    std::vector<bool> renumbered(m_pageCount);
    for (int page = 0; page < m_pageCount; ++page) {
        const Result<bool> written =
            places[page] ? RenumberTextFile(m_store, m_renumbered, page, {places, newCount}) : false;
        if (!written) {
            return written.Error();
        }
        renumbered[page] = *written;
    }

    std::vector<Move> moves;
    std::vector<Move> arrivals;
    for (const PageFiles::Entry& entry : m_store.ListAllPageFiles()) {
        // Files behind the last page are what a damaged note left, and would be in the way.
        const std::optional<int> place = entry.page < m_pageCount ? places[entry.page] : std::nullopt;
        const bool replaced = place && entry.file == StoreFile::Text && renumbered[entry.page];
        if (place == entry.page && !replaced) {
            continue;
        }
        moves.push_back({entry.path, NameIn(m_parked, entry.page, entry)});
        if (place) {
            arrivals.push_back(
                {NameIn(replaced ? m_renumbered : m_parked, entry.page, entry), NameIn(m_store, *place, entry)});
        }
    }
    for (const PageFiles::Entry& entry : m_incoming.ListAllPageFiles()) {
        if (entry.page < incomingCount) {
            arrivals.push_back({entry.path, NameIn(m_store, incomingPosition + entry.page, entry)});
        }
    }
    moves.insert(moves.end(), arrivals.begin(), arrivals.end());

    const Status moved = MovePageFiles(moves);
    if (moved) {
        m_pageCount = newCount;
    }
    return moved;
}

Status PageArrangement::MovePageFiles(const std::vector<Move>& moves) {
    for (std::size_t done = 0; done < moves.size(); ++done) {
        if (const Status moved = RenameAsSpelt(moves[done].from, moves[done].to); !moved) {
            while (done-- > 0) {
                m_keepScratch |= !RenameAsSpelt(moves[done].to, moves[done].from);
            }
            return moved;
        }
    }
    return {};
}

}  // namespace kuralim::editor
