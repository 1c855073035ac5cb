#include "server/services/boards/board_service.h"

#include <algorithm>

#include "server/core/session.h"

namespace kuralim::server {
namespace {

board_list_entry find_by_name(const BoardList& list, const Sjis& name) {
    const auto found = std::find_if(list.begin(), list.end(),
                                    [&](const board_list_entry& entry) { return entry.board->name == name; });
    return found == list.end() ? board_list_entry() : *found;
}

}  // namespace

void BoardService::add_commands(CommandTable& table) {
    add_board_list_commands(table, m_boards);
    add_post_commands(table, m_boards);
}

std::optional<Fatal> BoardService::load() {
    m_boards.load();
    return std::nullopt;
}

void BoardService::unload() {
    m_boards.write_readings();
}

void BoardService::user_leaves(session& client) {
    client.state<ReaderMarks>().save_bbs_read_list().Ignore();
}

BoardList BoardView::readable() const {
    return m_client.is_teacher() ? m_directory.all() : m_directory.boards_of(m_client.user());
}

BoardList BoardView::listed() const {
    return m_client.has_class_in_charge() ? m_directory.class_boards(m_client.user().classValue) : readable();
}

bool BoardView::is_listed(const board_record* board) const {
    const BoardList list = listed();
    return std::any_of(list.begin(), list.end(), [&](const board_list_entry& entry) { return entry.board == board; });
}

board_record* BoardView::find_listed(const Sjis& name) const {
    return find_by_name(listed(), name).board;
}

board_list_entry BoardView::find_readable(const Sjis& name) const {
    return find_by_name(readable(), name);
}

ReaderMarks& BoardView::marks() const {
    ReaderMarks& marks = m_client.state<ReaderMarks>();
    if (!marks.is_loaded()) {
        marks.user_lists_load(m_client.home_folder(), readable(), m_directory.all());
    }
    return marks;
}

}  // namespace kuralim::server
