#pragma once

#include <functional>

#include "paint/tools/handles.h"
#include "paint/tools/laid_picture.h"
#include "pictures/transforms.h"

namespace kuralim::paint {

/// What a floating picture is drawn from. Every size and turn starts from here, so nothing wears with use.
struct FloatingSource {
    /// The natural size.
    QSize size;
    /// Opaque with 24 bits, else with 32.
    std::function<pictures::Dib(QSize)> render;

    /// An opaque image is resampled smoothly; one with alpha by nearest neighbour, which leaves no fringe.
    static FloatingSource Of(const QImage& image);
};

/// The base of selection and stamp: a picture on the drawing that can still be moved, resized in steps, turned,
/// mirrored or deleted.
class CFloatingPicture : public CPaintTool {
public:
    explicit CFloatingPicture(Board& board) : CPaintTool(board), m_laid(board) {}

    bool IsFloating() const { return m_laid.IsLaid(); }
    QRect Rect() const { return m_laid.Rect(); }

    /// The arrow keys move it; with Ctrl they turn and scale it, with Shift they mirror it. Delete removes it, and
    /// with Ctrl everything else.
    bool OnKeyDown(int key, Qt::KeyboardModifiers keys) override;
    std::optional<QCursor> CursorAt(QPoint point) const override;

    static bool IsSizeAllowed(QSize size);

protected:
    /// `baseSize` is the size at the natural step of the scale list.
    void SetSource(FloatingSource source, QSize baseSize);
    QSize BaseSize() const { return m_baseSize; }
    /// Turns the source by quarters, anticlockwise.
    void TurnSource(int quarters);
    /// Lays a copy at the base size.
    void Place(QPoint position);
    /// Lets a part of the drawing float.
    void Adopt(const QImage& part, QPoint position, const QImage& under);
    const QImage& Image() const { return m_laid.Image(); }

    /// True when the press began to move or resize the picture.
    bool PressAt(const Press& press);
    void BeginMove(QPoint point);
    void DragTo(QPoint point, Qt::KeyboardModifiers keys);
    void EndDrag() { m_drag = Drag::None; }
    bool IsDragging() const { return m_drag != Drag::None; }
    bool IsOver(QPoint point) const { return Rect().contains(point) || HandleAt(point); }

    void Delete();
    /// The picture stays where it is.
    void Drop();

    /// Frame and handles; nothing while the picture is being moved.
    void DrawFrame(QPainter& painter, const ViewMapping& view, Qt::PenStyle style) const;

private:
    enum class Drag {
        None,
        Moving,
        Resizing,
        /// The pointer has been put on the handle; the move that this causes is not the user's.
        PointerJumped,
    };

    Handle HandleAt(QPoint point) const;
    QImage Render(QSize size) const;
    void OnArrowKey(QPoint direction, Qt::KeyboardModifiers keys);
    void ResizeStep(QPoint point);
    bool Scale(int step, Handle handle = {});
    void Rotate(int quarters);
    void Mirror(bool topToBottom);
    void KeepOnlyPicture();
    QPoint ToScreen(QPoint point) const;
    QRect Screen() const;

    LaidPicture m_laid;
    FloatingSource m_source;
    QSize m_baseSize;
    int m_scaleIndex = 0;
    /// The source is turned anticlockwise by these quarters, then mirrored left to right.
    int m_quarters = 0;
    bool m_mirrored = false;

    Drag m_drag = Drag::None;
    Handle m_handle;
    /// Moving: the pointer's last place. Resizing: the handle's.
    QPoint m_dragPoint;
};

}  // namespace kuralim::paint
