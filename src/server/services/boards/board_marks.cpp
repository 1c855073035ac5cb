#include "server/services/boards/board_marks.h"

#include <algorithm>

#include "base/files.h"
#include "formats/numbered_key.h"
#include "server/services/boards/boards.h"

namespace kuralim::server {
namespace {

constexpr char kReadListName[] = "BBS.LST";
constexpr char kBookmarkListName[] = "SHIORI.LST";

bool counts_in(const KeptCounts& kept, std::optional<std::uint32_t> author) {
    return !kept.author || kept.author == author;
}

/// Brings the counts up to the census by the posts that came and went since, which `read` has not changed over.
void follow(std::optional<KeptCounts>& kept, const PostCensus& census, const ReadRanges& read) {
    if (!kept || kept->at == census.stamp()) {
        return;
    }
    const auto changes = census.since(kept->at);
    if (!changes) {
        kept.reset();
        return;
    }
    for (const PostCensus::Change& change : *changes) {
        if (counts_in(*kept, change.author)) {
            kept->counts.posts += change.sign;
            kept->counts.unread += read.contains(change.number) ? 0 : change.sign;
        }
    }
    kept->at = census.stamp();
}

PostCounts kept_counts(std::optional<KeptCounts>& kept, std::optional<std::uint32_t> author, const PostCensus& census,
                       const ReadRanges& read) {
    follow(kept, census, read);
    if (!kept || kept->author != author) {
        const std::vector<std::int32_t>& numbers = author ? census.numbers_by(*author) : census.numbers();
        const auto posts = static_cast<std::int32_t>(numbers.size());
        kept = KeptCounts{census.stamp(), author, {posts, posts - static_cast<std::int32_t>(read.count_in(numbers))}};
    }
    return kept->counts;
}

}  // namespace

ReadRanges ReadRanges::parse(const Sjis& text) {
    const auto number = [](const Sjis& digits) {
        const Sjis trimmed = digits.Trimmed();
        return trimmed.IsDigits() ? trimmed.ParseInt() : std::nullopt;
    };
    ReadRanges ranges;
    for (const Sjis& range : text.Split(',')) {
        const std::vector<Sjis> ends = range.Split('-');
        if (ends.empty() || ends.size() > 2) {
            continue;
        }
        const std::optional<std::int32_t> first = number(ends.front());
        const std::optional<std::int32_t> last = number(ends.back());
        // A damaged range is passed over, so that it takes none of the others along.
        if (first && last) {
            ranges.add(*first, std::max(*first, *last));
        }
    }
    return ranges;
}

Sjis ReadRanges::text() const {
    std::vector<Sjis> parts;
    for (const auto& [first, last] : m_lastOfFirst) {
        parts.push_back(first == last ? Sjis::Number(first) : Format("%d-%d", first, last));
    }
    return Join(parts, ",");
}

bool ReadRanges::contains(std::int32_t number) const {
    const auto next = m_lastOfFirst.upper_bound(number);
    return next != m_lastOfFirst.begin() && std::prev(next)->second >= number;
}

std::size_t ReadRanges::count_in(const std::vector<std::int32_t>& sorted) const {
    // The shorter is walked: a read list is mostly a few ranges, but may be a scatter over a small board.
    if (sorted.size() <= m_lastOfFirst.size()) {
        return static_cast<std::size_t>(
            std::count_if(sorted.begin(), sorted.end(), [&](std::int32_t number) { return contains(number); }));
    }
    std::size_t count = 0;
    auto from = sorted.begin();
    for (const auto& [first, last] : m_lastOfFirst) {
        from = std::lower_bound(from, sorted.end(), first);
        const auto end = std::upper_bound(from, sorted.end(), last);
        count += static_cast<std::size_t>(end - from);
        from = end;
    }
    return count;
}

void ReadRanges::add(std::int32_t first, std::int32_t last) {
    // No post has a number below 1, and the list could not be read back with one.
    first = std::max(first, 1);
    if (last < first) {
        return;
    }
    auto range = m_lastOfFirst.upper_bound(first);
    if (range != m_lastOfFirst.begin() && std::prev(range)->second >= first - 1) {
        --range;
    }
    while (range != m_lastOfFirst.end() && range->first - 1 <= last) {
        first = std::min(first, range->first);
        last = std::max(last, range->second);
        range = m_lastOfFirst.erase(range);
    }
    m_lastOfFirst.emplace(first, last);
}

void ReadRanges::add(const ReadRanges& other) {
    for (const auto& [first, last] : other.m_lastOfFirst) {
        add(first, last);
    }
}

void ReaderMarks::user_lists_load(const Path& homeFolder, const BoardList& boards, const BoardList& directory) {
    m_folder = homeFolder;
    const Result<Sjis> readList = ReadText(homeFolder / kReadListName);
    m_listIsUnreadable = !readList && !readList.Error().IsNotFound();
    const std::vector<Sjis> lines = readList.ValueOr({}).Lines();
    std::map<Sjis, Sjis> rangesOfName;
    for (const Sjis& line : lines) {
        rangesOfName.emplace(copy_word(line), arg_field(line, 2));
    }
    // A short name with a blank in it, which only a hand gives, is written whole, so its line is found by it whole.
    const auto rangesOf = [&](const Sjis& name) {
        if (copy_word(name) == name) {
            return rangesOfName[name];
        }
        for (const Sjis& line : lines) {
            if (line.StartsWith(name) && static_cast<std::uint8_t>(line[name.size()]) <= ' ') {
                return line.Mid(name.size());
            }
        }
        return Sjis();
    };
    const auto bookmarks = Profile(homeFolder / kBookmarkListName).Read();
    for (const board_list_entry& entry : boards) {
        board_marks& marks = of(*entry.board);
        marks.read = ReadRanges::parse(rangesOf(entry.board->shortName));
        marks.all.reset();
        marks.own.reset();
        for (const Sjis& key : bookmarks->Keys(entry.board->shortName)) {
            // Only a key that a bookmark's removal finds again.
            if (const std::optional<std::int32_t> number = NumberedKey(key, "B")) {
                marks.bookmarks.insert(*number);
            }
        }
    }
    // Lines of boards that no longer exist are dropped: a new board may take the name again.
    for (const board_list_entry& entry : directory) {
        const Sjis& name = entry.board->shortName;
        if (!m_marks.contains(name)) {
            if (ReadRanges read = ReadRanges::parse(rangesOf(name)); !read.empty()) {
                m_keptReadings.emplace(name, std::move(read));
            }
        }
    }
}

Status ReaderMarks::save_bbs_read_list() const {
    // A list that could not be read must not be replaced by the little that is known.
    if (!m_hasNewReadings || m_listIsUnreadable) {
        return {};
    }
    std::map<Sjis, ReadRanges> lists = m_keptReadings;
    for (const auto& [shortName, marks] : m_marks) {
        if (!marks.read.empty()) {
            lists[shortName].add(marks.read);
        }
    }
    Sjis text;
    for (const auto& [shortName, read] : lists) {
        text += Format("%s %s\r\n", shortName, read.text());
    }
    const Status made = MakeFolders(m_folder);
    return made ? ReplaceFile(m_folder / kReadListName, text) : made;
}

bool ReaderMarks::AddBBSRead(const board_record& board, std::int32_t number) {
    board_marks& marks = of(board);
    if (number < 1 || marks.read.contains(number)) {
        return false;
    }
    {
        const std::lock_guard guard(board.lock);
        follow(marks.all, board.census(), marks.read);
        follow(marks.own, board.census(), marks.read);
        if (const auto post = board.posts().find(number); post != board.posts().end()) {
            for (std::optional<KeptCounts>* kept : {&marks.all, &marks.own}) {
                if (*kept && counts_in(**kept, author_id(post->second))) {
                    --(*kept)->counts.unread;
                }
            }
        }
        marks.read.add(number, number);
    }
    m_hasNewReadings = true;
    return true;
}

Result<bool> ReaderMarks::toggle_bookmark(const board_record& board, std::int32_t number) {
    if (number < 1) {
        // Its key would be none that the list is read with.
        return Status::Error(ENOENT);
    }
    std::set<std::int32_t>& bookmarks = of(board).bookmarks;
    const Profile file(m_folder / kBookmarkListName);
    const Sjis key = Boards::post_name(number);
    const Status written =
        bookmarks.contains(number) ? file.Remove(board.shortName, key) : file.Set(board.shortName, key, "1");
    if (!written) {
        return written;
    }
    return bookmarks.erase(number) == 0 && bookmarks.insert(number).second;
}

PostCounts ReaderMarks::bbs_count_unread(const board_record& board) {
    board_marks& marks = of(board);
    const std::lock_guard guard(board.lock);
    return kept_counts(marks.all, std::nullopt, board.census(), marks.read);
}

PostCounts ReaderMarks::bbs_count_deletable(const board_record& board, const user_record& user) {
    if (user.teacher) {
        return bbs_count_unread(board);
    }
    board_marks& marks = of(board);
    const std::lock_guard guard(board.lock);
    return kept_counts(marks.own, user.id, board.census(), marks.read);
}

}  // namespace kuralim::server
