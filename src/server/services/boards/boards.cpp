#include "server/services/boards/boards.h"

#include <algorithm>
#include <exception>
#include <new>
#include <ranges>
#include <system_error>

#include "base/files.h"
#include "formats/numbered_key.h"

namespace kuralim::server {
namespace {

constexpr char kLiveKeyPrefix[] = "BBS";
constexpr char kRemovedKeyPrefix[] = "DEL";
/// How long a reading waits for a post to take it into the board's file before it is written alone. While pupils post,
/// the readings go with their posts, and the board is not written for the readings alone.
constexpr auto kReadingPatience = std::chrono::seconds(1);

void bbs_add_to_index(board_record& board, std::int32_t number, PostEntry post) {
    const std::lock_guard guard(board.lock);
    board.put_post(number, std::move(post));
}

void drop_from_index(board_record& board, std::int32_t number) {
    const std::lock_guard guard(board.lock);
    board.drop_post(number);
}

Sjis removed_key(std::int32_t number) {
    return Format("DEL%07d", number);
}

/// Nothing once End or the posts reach the last number.
std::optional<std::int32_t> next_post_number(const IniText& file) {
    std::int32_t number = std::clamp(file.GetInt(kPostSection, "End"), 0, INT32_MAX - 1) + 1;
    // Even when End was lost no post may be overwritten, nor get the number of one whose note the purge will delete.
    while (file.Find(kPostSection, PostKey(number)) || file.Find(kPostSection, removed_key(number))) {
        if (number == INT32_MAX) {
            return std::nullopt;
        }
        ++number;
    }
    return number;
}

/// Gives the entry as the file will hold it, which has blanks for line ends.
PostEntry put_entry(IniText& file, std::int32_t number, const PostEntry& post) {
    file.Set(kPostSection, PostKey(number), post.Value());
    return PostEntry::Parse(file.Get(kPostSection, PostKey(number))).value_or(post);
}

std::pair<std::uint64_t, std::uint64_t> state_of(const IniText& file) {
    return {file.Identity(), file.Revision()};
}

/// Makes the posts those of the file, which another program may have changed since the server last wrote it: posts
/// added, removed, renamed to DEL or edited. The file is walked only when its contents are not those of the board's
/// last write, whose posts the board holds already. Called under the board's file lock, which every change of the
/// posts holds, so that they are walked without the lock that their readers take.
void follow_file(board_record& board, const IniText& file) {
    if (board.agreesWith == state_of(file)) {
        return;
    }
    // As a load reads them: the first good entry of a number counts.
    std::vector<std::pair<std::int32_t, const Sjis*>> entries;
    file.VisitEntries(kPostSection, [&](const Sjis& key, const Sjis& value) {
        if (const std::optional<std::int32_t> number = NumberedKey(key, kLiveKeyPrefix)) {
            entries.emplace_back(*number, &value);
        }
    });
    std::ranges::stable_sort(entries, {}, &std::pair<std::int32_t, const Sjis*>::first);
    std::map<std::int32_t, PostEntry> changed;
    std::vector<std::int32_t> gone;
    const std::map<std::int32_t, PostEntry>& posts = board.posts();
    auto held = posts.begin();
    for (auto entry = entries.begin(); entry != entries.end();) {
        const std::int32_t number = entry->first;
        std::optional<PostEntry> post;
        for (; entry != entries.end() && entry->first == number; ++entry) {
            if (!post) {
                post = PostEntry::Parse(*entry->second);
            }
        }
        if (!post) {
            continue;
        }
        for (; held != posts.end() && held->first < number; ++held) {
            gone.push_back(held->first);
        }
        const bool isHeld = held != posts.end() && held->first == number;
        if (!isHeld || held->second.author != post->author || held->second.readCount != post->readCount ||
            held->second.record != post->record) {
            changed.emplace_hint(changed.end(), number, std::move(*post));
        }
        if (isHeld) {
            ++held;
        }
    }
    for (; held != posts.end(); ++held) {
        gone.push_back(held->first);
    }
    const std::lock_guard guard(board.lock);
    for (const std::int32_t number : gone) {
        board.drop_post(number);
    }
    for (auto& [number, post] : changed) {
        board.put_post(number, std::move(post));
    }
}

/// Keeps End at the highest post the board has held, even one that another program put beyond it: gone since, such a
/// post's number would otherwise be given again, and a pupil's read mark for it would cover the new post.
void follow_end(const board_record& board, IniText& posts) {
    std::int32_t highest = 0;
    {
        const std::lock_guard guard(board.lock);
        highest = board.highest_number();
    }
    if (highest > posts.GetInt(kPostSection, "End")) {
        posts.SetInt(kPostSection, "End", highest);
    }
}

/// The number of a post that is due: a removed one, or a live one of `cutOff` or before; a post without a date counts
/// as old. Only keys of the server's own shape are taken: another's number would take that post's note along.
std::optional<std::int32_t> due_for_purge(const IniText::Entry& entry, Day cutOff) {
    if (const std::optional<std::int32_t> removed = NumberedKey(entry.key, kRemovedKeyPrefix)) {
        return removed;
    }
    const std::optional<std::int32_t> live = NumberedKey(entry.key, kLiveKeyPrefix);
    const TaggedRecord record = TaggedRecord::From(entry.value.After(",").After(","));
    return live && day_of_stamp(record.Get("DATE")).value_or(0) <= cutOff ? live : std::nullopt;
}

/// Where a change of the posts throws midway, short of memory, they may no longer be what the file holds: the next
/// change walks the file again. Lives under the board's file lock.
class FollowAgainOnThrow {
public:
    explicit FollowAgainOnThrow(board_record& board) : m_board(&board) {}
    ~FollowAgainOnThrow() {
        if (m_board && std::uncaught_exceptions() > m_throwing) {
            m_board->agreesWith.reset();
        }
    }
    FollowAgainOnThrow(const FollowAgainOnThrow&) = delete;
    FollowAgainOnThrow& operator=(const FollowAgainOnThrow&) = delete;
    /// Before the file lock is let go.
    void end() { m_board = nullptr; }

private:
    board_record* m_board;
    int m_throwing = std::uncaught_exceptions();
};

}  // namespace

void Boards::load() {
    const std::lock_guard writing(m_readingsWrite);
    write_readings_held();
    for (const board_record* board : m_directory.load(m_server)) {
        bbs_spool_comment(*board);
    }
}

Profile Boards::directory_file() const {
    return Profile(BoardDirectoryFile(m_server.config.kuralimPath));
}

Profile Boards::file_of(const board_record& board) const {
    return Profile(BoardFile(m_server.config.kuralimPath, board.shortName));
}

Path Boards::note_path(const board_record& board, std::int32_t number) {
    return Format("BBS\\%s\\%s.NTD", board.shortName, post_name(number));
}

Path Boards::prepared_note_folder(const board_record& board) const {
    Path folder = BoardNoteFolder(m_server.config.networkPath, board.shortName);
    m_server.make_folder(folder);
    return folder;
}

Sjis Boards::message_id(const board_record& board, std::int32_t number, const TaggedRecord& record) const {
    return Format("%s.%s.%d@%010ld", record.Get("DATE"), board.shortName, number, m_server.config.school.tel);
}

std::optional<PostEntry> Boards::find_post(const board_record& board, std::int32_t number) const {
    const std::lock_guard guard(board.lock);
    const auto post = board.posts().find(number);
    return post == board.posts().end() ? std::nullopt : std::optional(post->second);
}

/// The posts and readings of a class share a write of the board's file.
Status Boards::write_post(board_record& board, PostEdit edit, const std::function<void()>& meanwhile) {
    const auto write = [&](const std::vector<SharedWrites<board_record, PostEdit>::Waiting*>& batch) {
        const FollowAgainOnThrow following(board);
        std::map<std::int32_t, PostEntry> changed;
        std::vector<std::int32_t> added;
        TakenReadings readings;
        Status written;
        try {
            written = file_of(board).Change([&](IniText& posts) {
                follow_file(board, posts);
                follow_end(board, posts);
                take_readings(board, posts, changed, readings);
                for (const auto* each : batch) {
                    if (const auto post = each->change(posts)) {
                        if (!posts.Find(kPostSection, PostKey(post->first))) {
                            added.push_back(post->first);
                        }
                        changed[post->first] = put_entry(posts, post->first, post->second);
                    }
                }
                // Taken into the posts below once written. A write that fails leaves other contents for the next one.
                board.agreesWith = state_of(posts);
            });
        } catch (const std::bad_alloc&) {
            give_back_readings(board, std::move(readings));
            throw;
        }
        if (written) {
            for (auto& [number, post] : changed) {
                bbs_add_to_index(board, number, std::move(post));
            }
        } else {
            give_back_readings(board, std::move(readings));
            for (const std::int32_t number : added) {
                RemoveFile(m_server.config.networkPath / note_path(board, number)).Ignore();
            }
        }
        return written;
    };
    return m_writes.make(board, board.file_lock, std::move(edit), write, meanwhile);
}

void Boards::take_readings(board_record& board, IniText& posts, std::map<std::int32_t, PostEntry>& changed,
                           TakenReadings& taken) {
    {
        const std::lock_guard guard(m_readingsLock);
        taken = m_readings.extract(&board);
        if (!taken) {
            return;
        }
    }
    for (const auto& [number, count] : taken.mapped().counts) {
        std::optional<PostEntry> post = PostEntry::Parse(posts.Get(kPostSection, PostKey(number)));
        // A count that is damaged or full stays as it is.
        if (post && post->readCount >= 0 && post->readCount < INT32_MAX) {
            post->readCount =
                static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{post->readCount} + count, INT32_MAX));
            changed[number] = put_entry(posts, number, *post);
        }
    }
}

void Boards::give_back_readings(board_record& board, TakenReadings taken) noexcept {
    if (!taken) {
        return;
    }
    {
        const std::lock_guard guard(m_readingsLock);
        const auto waiting = m_readings.find(&board);
        if (waiting == m_readings.end()) {
            m_readings.insert(std::move(taken));
        } else {
            // Readings that came meanwhile wait beside them; the counts of posts that they too were of are added.
            std::map<std::int32_t, std::int32_t>& counts = waiting->second.counts;
            waiting->second.since = std::min(waiting->second.since, taken.mapped().since);
            counts.merge(taken.mapped().counts);
            for (const auto& [number, count] : taken.mapped().counts) {
                std::int32_t& sum = counts.find(number)->second;
                sum = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{sum} + count, INT32_MAX));
            }
        }
    }
    m_readingsCame.notify_one();
}

void Boards::count_reading(board_record& board, std::int32_t number) {
    bool hasWriter = true;
    {
        const std::lock_guard guard(m_readingsLock);
        const auto [waiting, isFirst] = m_readings.try_emplace(&board);
        if (isFirst) {
            waiting->second.since = std::chrono::steady_clock::now();
        }
        std::int32_t& count = waiting->second.counts[number];
        count = std::min(count, INT32_MAX - 1) + 1;
        if (!m_readingsWriter.joinable()) {
            try {
                m_readingsWriter = std::jthread([this](const std::stop_token& stop) { write_readings_later(stop); });
            } catch (const std::system_error&) {
                hasWriter = false;
            }
        }
    }
    m_readingsCame.notify_one();
    if (!hasWriter) {
        // No thread can start: this reader's thread writes them now, for they could wait for days for a post or the
        // stop, and a kill meanwhile would lose them all.
        write_readings();
    }
}

void Boards::write_readings_later(const std::stop_token& stop) {
    std::unique_lock guard(m_readingsLock);
    while (!stop.stop_requested()) {
        if (!m_readingsCame.wait(guard, stop, [&] { return !m_readings.empty(); })) {
            break;
        }
        // A post meanwhile takes them along.
        // A plain loop: clang cannot take a view of this map's values with this standard library.
        auto oldest = m_readings.begin()->second.since;
        for (const auto& waiting : m_readings) {
            oldest = std::min(oldest, waiting.second.since);
        }
        m_readingsCame.wait_until(guard, stop, oldest + kReadingPatience, [] { return false; });
        guard.unlock();
        const bool isWritten = write_readings_caught(std::chrono::steady_clock::now() - kReadingPatience);
        guard.lock();
        if (!isWritten) {
            m_readingsCame.wait_for(guard, stop, kReadingPatience, [] { return false; });
        }
    }
    guard.unlock();
    write_readings_caught();
}

bool Boards::write_readings_caught(std::chrono::steady_clock::time_point since) {
    try {
        const std::lock_guard writing(m_readingsWrite);
        write_readings_held(since);
        return true;
    } catch (const std::bad_alloc&) {
        // What is left is tried again, and the readers' commands go on meanwhile.
        try {
            if (m_server.refusals.pass("MEMORY", "readings", m_server.clock.Now())) {
                console_error("ERROR: the readings of the boards ran out of memory; they are tried again");
            }
        } catch (const std::bad_alloc&) {
            // Too short of memory even to tell of it.
        }
        return false;
    }
}

void Boards::write_readings() {
    const std::lock_guard writing(m_readingsWrite);
    write_readings_held();
}

void Boards::write_readings_held(std::chrono::steady_clock::time_point since) {
    std::vector<board_record*> boards;
    {
        const std::lock_guard guard(m_readingsLock);
        for (const auto& [board, readings] : m_readings) {
            if (readings.since <= since) {
                boards.push_back(board);
            }
        }
    }
    for (board_record* board : boards) {
        // Only the readings are written: the edit itself brings no post.
        write_post(*board, [](IniText&) { return std::optional<NumberedPost>(); }).Ignore();
    }
    // Those of a file that could not be opened are tried again a second on, not at once over and over.
    const std::lock_guard guard(m_readingsLock);
    const auto now = std::chrono::steady_clock::now();
    for (board_record* board : boards) {
        const auto left = m_readings.find(board);
        if (left != m_readings.end() && left->second.since <= since) {
            left->second.since = now;
        }
    }
}

Result<std::int32_t> Boards::add_post(board_record& board, const Sjis& author, TaggedRecord& record,
                                      const NoteWriter& note, const Numbering& numbering,
                                      const std::function<void()>& meanwhile) {
    const Path folder = prepared_note_folder(board);
    std::int32_t number = 0;
    Result<Sjis> text = Status::Error(ENOENT);
    const Status entered = write_post(
        board,
        [&](IniText& posts) -> std::optional<NumberedPost> {
            const std::optional<std::int32_t> next = next_post_number(posts);
            if (!next) {
                text = Status::Error(EOVERFLOW);
                return std::nullopt;
            }
            number = *next;
            record["FILE"] = post_name(number);
            if (numbering) {
                numbering(number);
            }
            text = store_note(m_server, record, note, folder / (post_name(number) + ".NTD"));
            if (!text) {
                return std::nullopt;
            }
            posts.SetInt(kPostSection, "End", number);
            return NumberedPost{number, {author, 0, *text}};
        },
        meanwhile);
    if (!entered || !text) {
        return entered ? text.Error() : entered;
    }
    bbs_touch(board);
    return number;
}

Status Boards::change_post(board_record& board, std::int32_t number, const std::function<bool(PostEntry&)>& edit) {
    bool isChanged = false;
    const Status written = write_post(board, [&](IniText& posts) {
        std::optional<PostEntry> post = PostEntry::Parse(posts.Get(kPostSection, PostKey(number)));
        isChanged = post && edit(*post);
        return isChanged ? std::optional(NumberedPost{number, *post}) : std::nullopt;
    });
    return written && !isChanged ? Status::Error(ENOENT) : written;
}

Status Boards::remove_post(board_record& board, std::int32_t number, RemovalNotice notice) {
    std::unique_lock guard(board.file_lock);
    FollowAgainOnThrow following(board);
    if (!find_post(board, number)) {
        return Status::Error(ENOENT);
    }
    std::map<std::int32_t, PostEntry> counted;
    TakenReadings readings;
    std::optional<PostEntry> removed;
    Status written;
    try {
        written = file_of(board).Change([&](IniText& posts) {
            follow_file(board, posts);
            follow_end(board, posts);
            // The readings not yet written go with it, this post's into its removed entry.
            take_readings(board, posts, counted, readings);
            const auto read = counted.find(number);
            // Another program may have removed it meanwhile.
            removed = read != counted.end() ? std::optional(read->second) : find_post(board, number);
            if (removed) {
                posts.Remove(kPostSection, PostKey(number));
                posts.Set(kPostSection, removed_key(number), removed->Value());
            }
            board.agreesWith = state_of(posts);
        });
    } catch (const std::bad_alloc&) {
        give_back_readings(board, std::move(readings));
        throw;
    }
    if (!written) {
        give_back_readings(board, std::move(readings));
        return written;
    }
    counted.erase(number);
    for (auto& [other, entry] : counted) {
        bbs_add_to_index(board, other, std::move(entry));
    }
    if (!removed) {
        return Status::Error(ENOENT);
    }
    drop_from_index(board, number);
    following.end();
    guard.unlock();
    bbs_spool_internet(board, *removed, notice);
    bbs_touch(board);
    return {};
}

void Boards::bbs_touch(const board_record& board) const {
    directory_file()
        .Change([&](IniText& directory) { directory.Set(board.section, "Update", date_stamp(m_server.clock)); })
        .Ignore();
}

void Boards::bbs_spool_comment(const board_record& board) {
    if (board.announces_changes()) {
        m_spool.send(SpoolKind::BoardComment, {{"TOXI", board.mailList}, {"COMM", board.comment}}).Ignore();
    }
}

void Boards::bbs_spool_internet(const board_record& board, const PostEntry& removed, RemovalNotice notice) {
    if (notice == RemovalNotice::Never || !board.announces_changes()) {
        return;
    }
    TaggedRecord record = m_server.parse_record(removed.record);
    if (record.HasTag("MSGI") && (m_server.config.school.has_tel(record["SCLT"]) || notice == RemovalNotice::AnyPost)) {
        record["TOXI"] = board.mailList;
        m_spool.send(SpoolKind::PostRemoval, std::move(record)).Ignore();
    }
}

Status Boards::set_comment(board_record& board, const Sjis& comment) {
    const Status written = directory_file().Set(board.section, "Comment", comment);
    if (written) {
        const std::lock_guard guard(board.lock);
        board.comment = comment;
    }
    return written;
}

Sjis Boards::update_stamp(const board_record& board) const {
    constexpr std::size_t kMaxStamp = 127;
    return directory_file().Get(board.section, "Update", "0").Left(kMaxStamp);
}

Sjis Boards::setting(const board_record& board, const Sjis& key) const {
    return directory_file().Get(board.section, key);
}

void Boards::dbpack_boards() {
    if (const std::optional<Day> cutOff =
            cut_off_day(m_server.clock, m_server.config.file.GetInt("BBS", "HoldDates"))) {
        for (const board_list_entry& entry : m_directory.all()) {
            purge(*entry.board, *cutOff);
        }
    }
}

void Boards::purge(board_record& board, Day cutOff) {
    const std::lock_guard guard(board.file_lock);
    const FollowAgainOnThrow following(board);
    const Profile file = file_of(board);
    if (file.IsOn(kPostSection, "Hozon")) {
        return;
    }
    m_server.debug(Trace::Maintenance, LogLevel::Flow, "dbpack::PATH(BBS)=%s\n", file.FilePath());
    std::vector<std::int32_t> purged;
    bool wasAnyLive = false;
    const Status written = file.Change([&](IniText& posts) {
        follow_file(board, posts);
        follow_end(board, posts);
        for (const IniText::Entry& entry : posts.Entries(kPostSection)) {
            if (const std::optional<std::int32_t> number = due_for_purge(entry, cutOff)) {
                posts.Remove(kPostSection, entry.key);
                purged.push_back(*number);
                wasAnyLive = wasAnyLive || entry.key.StartsWithNoCase(kLiveKeyPrefix);
            }
        }
        // A removed entry beside a live post of its number, which another program put back, takes neither the post's
        // note nor its place.
        std::erase_if(purged,
                      [&](std::int32_t number) { return posts.Find(kPostSection, PostKey(number)).has_value(); });
        board.agreesWith = state_of(posts);
    });
    if (!written) {
        return;
    }
    for (const std::int32_t number : purged) {
        const Path note = m_server.config.networkPath / note_path(board, number);
        m_server.debug(Trace::Maintenance, LogLevel::Flow, "dbpack::DEL(BBS)=%s\n", note);
        drop_from_index(board, number);
        RemoveFile(note).Ignore();
    }
    if (wasAnyLive) {
        bbs_touch(board);
    }
}

}  // namespace kuralim::server
