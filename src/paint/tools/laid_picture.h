#pragma once

#include "paint/tools/tool.h"

namespace kuralim::paint {

/// A picture that is already part of the drawing but can still be taken off again, because what lies under it is kept.
class LaidPicture {
public:
    explicit LaidPicture(Board& board) : m_board(board) {}

    bool IsLaid() const { return !m_image.isNull(); }
    /// With alpha where it is transparent.
    const QImage& Image() const { return m_image; }
    /// Empty when nothing is laid.
    QRect Rect() const { return {m_position, m_image.size()}; }

    /// A picture laid before stays on the drawing for good.
    void Lay(const QImage& image, QPoint position);
    /// Takes the picture off and lays another in its place.
    void Replace(const QImage& image, QPoint position);
    void MoveTo(QPoint position) { Replace(m_image, position); }
    /// Treats a part of the drawing as laid, with `under` to appear when it is taken off.
    void Adopt(const QImage& image, QPoint position, const QImage& under);
    /// From now on, a copy of the picture stays behind when it is moved.
    void LeaveCopy();
    /// Takes the picture off the drawing.
    void Remove();
    /// Leaves it there for good.
    void Forget();

private:
    QRect Covered() const { return Rect() & m_board.Drawing().rect(); }

    Board& m_board;
    QImage m_image;
    QPoint m_position;
    QImage m_under;
};

}  // namespace kuralim::paint
