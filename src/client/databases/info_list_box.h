#pragma once

#include <QListWidget>
#include <functional>

namespace kuralim::client {

/// The column of child cards that the information map shows below a parent. The map keeps the cards, with their font,
/// colours and labels; the list has no background, so a card without a fill shows the map through it.
class CInfoListBox : public QListWidget {
public:
    static constexpr int kMaxVisibleRows = 10;
    static constexpr int kNoRow = -1;

    /// Rectangles and points are in the coordinates of the list's viewport.
    struct Cards {
        std::function<void(QPainter& painter, int row, const QRect& area, bool selected)> drawRow;
        /// True when `point` lay on the row's bookmark mark, and that was switched.
        std::function<bool(int row, const QRect& area, QPoint point)> toggleBookmark;
        /// For the balloon, in screen coordinates. `kNoRow` beside the rows and while a button is held.
        std::function<void(int row, QPoint screenPoint)> pointedAt;
        // Called when the row is already selected. Enter counts as a double click.
        std::function<void(bool toggledBookmark)> clicked;
        std::function<void(bool toggledBookmark)> doubleClicked;
    };

    /// Hidden until `SetViewRect`.
    CInfoListBox(QWidget* parent, Cards cards);

    void SetRowHeight(int height);
    /// `label` is what screen readers say.
    void AddCard(const QString& label) { addItem(label); }
    void RemoveAll() { clear(); }
    int SelectedRow() const { return selectedItems().isEmpty() ? kNoRow : currentRow(); }

    /// Places the list above its siblings and shows it. False when it stood there already.
    bool SetViewRect(const QRect& rect);
    /// Only the first ten visible rows count.
    int HitTest(QPoint point) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Painter;

    bool ToggleBookmarkAt(QPoint point);

    Cards m_cards;
    int m_rowHeight = 1;
};

}  // namespace kuralim::client
