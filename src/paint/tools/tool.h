#pragma once

#include <QCursor>
#include <optional>

#include "paint/paint_host.h"
#include "paint/paint_options.h"
#include "paint/paint_settings.h"

class QPainter;

namespace kuralim::paint {

/// What all tools work on and with. Areas and points are in pixels of the drawing.
struct Board {
    PaintHost& host;
    const PaintOptions options;
    PaintSettings settings{};
    ToolChoices choices{};
    bool modified = false;

    QImage& Drawing() const { return host.Drawing(); }
    /// Keeps the drawing as it is now, before a change.
    void PushUndo();
    /// Pixels of the drawing have changed.
    void Changed(const QRect& area);
    /// Only the overlay has. A margin for its handles is added.
    void Repaint(const QRect& area) const;

    /// The nearest point of the grid.
    QPoint Snapped(QPoint point) const;
    /// The nearest point of the drawing.
    QPoint Clamped(QPoint point) const;
};

/// A button going down, with what the colour palette has for that button.
struct Press {
    QPoint point;
    Qt::KeyboardModifiers keys;
    Color color = pictures::kBlack;
    std::optional<int> gradation;
};

/// A drawing tool. The canvas sends no second press while a button is held.
class CPaintTool {
public:
    explicit CPaintTool(Board& board) : m_board(board) {}
    virtual ~CPaintTool() = default;
    CPaintTool(const CPaintTool&) = delete;
    CPaintTool& operator=(const CPaintTool&) = delete;

    virtual void OnButtonDown(const Press& press) = 0;
    /// With or without a button held.
    virtual void OnMouseMove(QPoint /*point*/, Qt::KeyboardModifiers /*keys*/) {}
    virtual void OnButtonUp() {}
    virtual void OnMouseLeave() {}
    /// True when the key was taken.
    virtual bool OnKeyDown(int /*key*/, Qt::KeyboardModifiers /*keys*/) { return false; }

    /// Lets go of what floats, because the drawing is about to be replaced.
    virtual void Commit() {}
    /// Another tool has been chosen.
    virtual void End() { Commit(); }

    /// What the overlay covers; empty when there is none. Overlays are painted on the widget, never into the drawing.
    virtual QRect OverlayArea() const { return {}; }
    virtual void DrawOverlay(QPainter& /*painter*/, const ViewMapping& /*view*/) const {}
    /// A cursor to show at this point in place of the tool's usual one.
    virtual std::optional<QCursor> CursorAt(QPoint /*point*/) const { return std::nullopt; }

protected:
    Board& m_board;
};

/// Makes `painter` draw thin lines that invert what lies under them, so that they show on any colour.
void UseInvertingPen(QPainter& painter, Qt::PenStyle style = Qt::SolidLine);

/// The rectangle that QPainter must be given to outline exactly the edge pixels of `area`.
QRect OutlineOf(const QRect& area);

/// `point`, moved so that it spans a square with `start`: the shorter side grows.
QPoint Squared(QPoint start, QPoint point);

}  // namespace kuralim::paint
