#pragma once

#include <QAbstractListModel>
#include <QImage>
#include <QListView>
#include <functional>
#include <vector>

namespace kuralim::viewer {

/// The small pictures of one note's pages. Each is drawn when it first comes into sight, and then kept.
class PageThumbnails : public QAbstractListModel {
public:
    /// Draws a page, counted from 0, at its natural size.
    using DrawPage = std::function<QImage(int index)>;

    PageThumbnails(int pageCount, DrawPage drawPage) : m_drawPage(std::move(drawPage)), m_pictures(pageCount) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    DrawPage m_drawPage;
    mutable std::vector<QImage> m_pictures;
};

/// The thumbnails in rows of three. The arrow keys choose; the other keys and the wheel only scroll.
class CPageThumbnailStrip : public QListView {
public:
    /// Two rows are in sight, or three when `large`.
    CPageThumbnailStrip(PageThumbnails& thumbnails, bool large);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

}  // namespace kuralim::viewer
