#pragma once

#include <QListWidget>
#include <QTimer>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace kuralim::editor {

/// The pages of a note as a grid of small pictures. It knows pages only by their numbers, counted from 0.
class CPageListWnd : public QListWidget {
public:
    /// Draws a page at full size; a null image stands for a page that cannot be drawn.
    using PageRenderer = std::function<QImage(int page)>;

    /// A page is rendered when its cell first shows.
    CPageListWnd(int pageCount, PageRenderer render, int visibleRows);

    void SetVisibleRows(int rows);

    /// Lets the user drag pages, move them with Ctrl and the arrow keys, and delete those for which `mayDelete` of
    /// their position holds.
    void AllowReordering(std::function<bool(int position)> mayDelete);

    /// The pages that are left, in their new order.
    std::vector<int> Order() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    class Painter;

    struct DropTarget {
        int position = 0;  ///< The page goes before this one.
        int markX = 0;
        int markY = 0;
    };

    struct Drag {
        QPoint grip;  ///< Where the thumbnail is held.
        QPoint pointer;
    };

    bool CanMove(int position) const;
    int HitTest(QPoint point) const;
    std::optional<DropTarget> HitTestDrop(QPoint point) const;
    const QImage& ThumbnailOf(int page);
    void DrawCell(QPainter& painter, const QRect& cell, int position, bool selected);
    void MoveSelected(int position);
    void DeletePage(int position);
    void AutoScroll();
    void ScrollRows(int rows);

    PageRenderer m_render;
    std::function<bool(int)> m_mayDelete;
    /// By position. Deleting the only page leaves one entry without a page.
    std::vector<std::optional<int>> m_pages;
    std::map<int, QImage> m_thumbnails;
    std::optional<Drag> m_drag;
    QTimer m_autoScroll;
};

}  // namespace kuralim::editor
