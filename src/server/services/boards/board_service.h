#pragma once

#include "server/core/service.h"
#include "server/services/boards/board_marks.h"
#include "server/services/boards/boards.h"

namespace kuralim::server {

/// The board commands.
class BoardService : public Service {
public:
    explicit BoardService(Boards& boards) : m_boards(boards) {}

    void add_commands(CommandTable& table) override;
    std::optional<Fatal> load() override;
    void unload() override;
    void user_leaves(session& client) override;

private:
    Boards& m_boards;
};

/// The boards as one logged-in user sees them.
class BoardView {
public:
    BoardView(session& client, const Boards& boards) : m_client(client), m_directory(boards.directory()) {}

    /// What the user may list and post to. A teacher in charge of a class sees that class's boards only.
    BoardList listed() const;
    bool is_listed(const board_record* board) const;
    /// By display name, among the listed boards; null when there is none.
    board_record* find_listed(const Sjis& name) const;
    /// The same among all boards that the user may read; its board is null when there is none.
    board_list_entry find_readable(const Sjis& name) const;

    ReaderMarks& marks() const;

private:
    BoardList readable() const;

    session& m_client;
    const BoardDirectory& m_directory;
};

/// Listing boards and their posts.
void add_board_list_commands(CommandTable& table, Boards& boards);
/// Posting, and what is done to one post.
void add_post_commands(CommandTable& table, Boards& boards);

}  // namespace kuralim::server
