#pragma once

#include <QLine>

#include "paint/tools/tool.h"

namespace kuralim::paint {

/// Shows a rubber band while the button is held and draws its figure at the release. Ctrl snaps both ends to the grid.
class DragTool : public CPaintTool {
public:
    using CPaintTool::CPaintTool;

    void OnButtonDown(const Press& press) override;
    void OnMouseMove(QPoint point, Qt::KeyboardModifiers keys) override;
    void OnButtonUp() override;
    QRect OverlayArea() const override { return m_dragging ? Box() : QRect(); }

protected:
    /// Where Shift puts the end.
    virtual QPoint Constrained(QPoint point) const = 0;
    virtual QRect Box() const { return QRect::span(m_drag.p1(), m_drag.p2()); }
    /// Gives what it covered.
    virtual QRect DrawFigure() const = 0;

    Press m_press;
    QLine m_drag;

private:
    bool m_dragging = false;
};

class CLineTool : public DragTool {
public:
    using DragTool::DragTool;

    void DrawOverlay(QPainter& painter, const ViewMapping& view) const override;

protected:
    QPoint Constrained(QPoint point) const override;
    QRect DrawFigure() const override;
};

class CArrowTool : public CLineTool {
public:
    using CLineTool::CLineTool;

protected:
    QRect DrawFigure() const override;
};

class CNumberLineTool : public CLineTool {
public:
    using CLineTool::CLineTool;

protected:
    QRect DrawFigure() const override;
};

/// A figure that is drawn as an outline of the line width, or filled with a colour or gradation.
class CShapeTool : public DragTool {
public:
    enum class Style { Outline, Filled };

    CShapeTool(Board& board, Style style) : DragTool(board), m_style(style) {}

    void DrawOverlay(QPainter& painter, const ViewMapping& view) const override;

protected:
    virtual bool IsRound() const = 0;
    QPoint Constrained(QPoint point) const override { return Squared(m_drag.p1(), point); }
    QRect DrawFigure() const override;

private:
    Style m_style;
};

class CRectTool : public CShapeTool {
public:
    using CShapeTool::CShapeTool;

protected:
    bool IsRound() const override { return false; }
};

class CEllipseTool : public CShapeTool {
public:
    using CShapeTool::CShapeTool;

protected:
    bool IsRound() const override { return true; }
};

/// Dragged from its centre.
class CCircleTool : public CEllipseTool {
public:
    using CEllipseTool::CEllipseTool;

protected:
    QPoint Constrained(QPoint point) const override { return point; }
    QRect Box() const override;
};

}  // namespace kuralim::paint
