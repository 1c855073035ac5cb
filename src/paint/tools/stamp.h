#pragma once

#include "paint/tools/floating_picture.h"

namespace kuralim::paint {

/// Places copies of a picture: a small one again and again, a large one once.
class CStampTool : public CFloatingPicture {
public:
    using CFloatingPicture::CFloatingPicture;

    /// Makes a picture the stamp, fitted to the page unless `keepSize`, and turned anticlockwise by `quarters`.
    void Setup(FloatingSource source, bool keepSize = false, int quarters = 0);

    void OnButtonDown(const Press& press) override;
    void OnMouseMove(QPoint point, Qt::KeyboardModifiers keys) override;
    void OnButtonUp() override { EndDrag(); }
    void OnMouseLeave() override { m_hover.reset(); }
    bool OnKeyDown(int key, Qt::KeyboardModifiers keys) override;
    void Commit() override;
    void End() override;
    QRect OverlayArea() const override { return Rect() | HoverFrame(); }
    void DrawOverlay(QPainter& painter, const ViewMapping& view) const override;
    std::optional<QCursor> CursorAt(QPoint point) const override;

private:
    QSize FitToPage(QSize size) const;
    QRect HoverFrame() const { return m_hover ? QRect(*m_hover, BaseSize()) : QRect(); }

    bool m_repeats = false;
    /// Whether a press beside the floating copy places another.
    bool m_canPlace = false;
    /// Where the next copy would go.
    std::optional<QPoint> m_hover;
};

}  // namespace kuralim::paint
