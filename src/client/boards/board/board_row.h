#pragma once

#include <QListWidget>
#include <functional>

#include "client/boards/board/boards.h"

namespace kuralim::client {

/// The list "掲示板": the school's boards side by side, each with the number of its posts, in blue while some are
/// unread.
class BoardRow : public QListWidget {
public:
    BoardRow();

    /// Keeps the selection; the first time, selects the board that the user read last. `boards` must not be empty.
    void SetBoards(std::vector<Board> boards);
    Board Selected() const;
    /// For the selected board.
    void SetCounts(int posts, int unread);

    /// The user has clicked a board or moved to it with the keys.
    std::function<void()> onSelected;
    std::function<void()> onDoubleClicked;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    /// Dragging would move the selection without a click.
    void mouseMoveEvent(QMouseEvent* /*event*/) override {}

private:
    class Painter;

    std::vector<Board> m_boards;
};

}  // namespace kuralim::client
