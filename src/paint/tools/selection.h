#pragma once

#include <QPolygon>

#include "paint/folder_picture.h"
#include "paint/raster/area.h"
#include "paint/tool_id.h"
#include "paint/tools/floating_picture.h"

namespace kuralim::paint {

/// Outlines a part of the drawing and lets it float.
class CSelectTool : public CFloatingPicture {
public:
    using CFloatingPicture::CFloatingPicture;

    void SetShape(SelectionShape shape) { m_shape = shape; }

    void OnButtonDown(const Press& press) override;
    void OnMouseMove(QPoint point, Qt::KeyboardModifiers keys) override;
    void OnButtonUp() override;
    bool OnKeyDown(int key, Qt::KeyboardModifiers keys) override;
    void Commit() override;
    QRect OverlayArea() const override;
    void DrawOverlay(QPainter& painter, const ViewMapping& view) const override;

    // Both need a floating selection, and end it.

    /// What lies outside the outline is white.
    void CopyToClipboard(bool cut);
    /// What lies outside the outline has the key colour.
    KeyedPicture CopyInto();

private:
    void TrackOutline(QPoint point, Qt::KeyboardModifiers keys);
    Area OutlinedArea() const;
    void Lift(const Area& area);
    QImage OnGround(Color color) const;

    SelectionShape m_shape = SelectionShape::Rectangle;
    /// While it is being dragged: every point of a free outline, else two corners.
    QPolygon m_outline;
};

}  // namespace kuralim::paint
