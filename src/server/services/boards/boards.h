#pragma once

#include <chrono>
#include <condition_variable>
#include <stop_token>
#include <thread>

#include "server/services/boards/board_directory.h"
#include "server/services/shared_writes.h"
#include "server/services/spool.h"

namespace kuralim::server {

/// Whom the removal of a post from an Internet board is announced to other schools for.
enum class RemovalNotice { Never, OwnSchoolsPost, AnyPost };

/// Changes boards: the file first and then, if that worked, the index in memory. Safe from any thread.
class Boards {
public:
    /// Completes a new post's record once its number is known.
    using Numbering = std::function<void(std::int32_t number)>;

    Boards(Server& server, Spool& spool) : m_server(server), m_spool(spool) {}

    void load();
    const BoardDirectory& directory() const { return m_directory; }
    Spool& spool() const { return m_spool; }

    /// The FILE value of a post.
    static Sjis post_name(std::int32_t number) { return Format("B%07d", number); }
    /// Relative to NetworkPath.
    static Path note_path(const board_record& board, std::int32_t number);
    /// Below NetworkPath, made when it is missing.
    Path prepared_note_folder(const board_record& board) const;

    /// The MSGI of a post written at this school, by which replies and other schools know it.
    Sjis message_id(const board_record& board, std::int32_t number, const TaggedRecord& record) const;

    std::optional<PostEntry> find_post(const board_record& board, std::int32_t number) const;
    /// Stores the note and then the entry under the next number, and sets the record's FILE. `meanwhile` runs while the
    /// post waits for the board's file, such as the sync of an uploaded note.
    Result<std::int32_t> add_post(board_record& board, const Sjis& author, TaggedRecord& record, const NoteWriter& note,
                                  const Numbering& numbering = {}, const std::function<void()>& meanwhile = {});
    /// `edit` may give up by returning false.
    Status change_post(board_record& board, std::int32_t number, const std::function<bool(PostEntry&)>& edit);
    /// Counts a reading of the post in the next write of the board's file, a post's or, after a second without one, the
    /// readings' own; the reader waits for no write, unless no thread can start for it. A kill in that second loses
    /// the count, as one just before the reading would.
    void count_reading(board_record& board, std::int32_t number);
    /// Writes the readings counted so far, such as before the boards are let go.
    void write_readings();
    /// The entry and the note stay on disk until the nightly purge.
    Status remove_post(board_record& board, std::int32_t number, RemovalNotice notice);

    Status set_comment(board_record& board, const Sjis& comment);
    /// When a post last came or went, as BBS.INI has it.
    Sjis update_stamp(const board_record& board) const;
    Sjis setting(const board_record& board, const Sjis& key) const;

    /// The nightly purge of removed and old posts.
    void dbpack_boards();

private:
    using NumberedPost = std::pair<std::int32_t, PostEntry>;
    /// Looks at the board file and gives the post to be written into it, if any. May run on another session's thread.
    using PostEdit = std::function<std::optional<NumberedPost>(IniText& posts)>;

    Status write_post(board_record& board, PostEdit edit, const std::function<void()>& meanwhile = {});
    Profile directory_file() const;
    Profile file_of(const board_record& board) const;
    void bbs_touch(const board_record& board) const;
    void bbs_spool_comment(const board_record& board);
    void bbs_spool_internet(const board_record& board, const PostEntry& removed, RemovalNotice notice);
    void purge(board_record& board, Day cutOff);

    struct WaitingReadings {
        std::chrono::steady_clock::time_point since;  ///< Of the first.
        std::map<std::int32_t, std::int32_t> counts;  ///< By post.
    };
    /// Taken out of the waiting ones whole, so that giving them back needs no memory.
    using TakenReadings = std::map<board_record*, WaitingReadings>::node_type;
    /// Into the posts of the file being written, for whoever writes the board next; `taken` gets them.
    void take_readings(board_record& board, IniText& posts, std::map<std::int32_t, PostEntry>& changed,
                       TakenReadings& taken);
    /// Readings taken into a write that failed or threw wait for the next one again.
    void give_back_readings(board_record& board, TakenReadings taken) noexcept;
    void write_readings_later(const std::stop_token& stop);
    /// Writes the readings of each board that have waited since `since` or before, for a caller that holds
    /// m_readingsWrite.
    void write_readings_held(
        std::chrono::steady_clock::time_point since = std::chrono::steady_clock::time_point::max());
    /// The same for the writer's thread, which a lack of memory would end with the server; false after one.
    bool write_readings_caught(
        std::chrono::steady_clock::time_point since = std::chrono::steady_clock::time_point::max());

    Server& m_server;
    Spool& m_spool;
    BoardDirectory m_directory;
    SharedWrites<board_record, PostEdit> m_writes;
    /// Held while the readings are written and while the boards are loaded again, so that no board goes under a
    /// writing of its readings.
    std::mutex m_readingsWrite;
    std::mutex m_readingsLock;  ///< Guards the two below.
    std::condition_variable_any m_readingsCame;
    /// The readings not yet written for each board.
    std::map<board_record*, WaitingReadings> m_readings;
    /// Last, so that it has written what is left before the rest goes.
    std::jthread m_readingsWriter;
};

}  // namespace kuralim::server
