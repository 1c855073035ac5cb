#include <QGuiApplication>
#include <QPainter>
#include <QWidget>
#include <algorithm>

#include "paint/canvas.h"
#include "paint/palettes/color_palette.h"
#include "paint/tool_box.h"
#include "paint/tools/cursors.h"

namespace kuralim::paint {
namespace {

constexpr std::chrono::milliseconds kScrollPeriod{128};

/// Floating pictures may be dragged off the page; everything else stops at its edge.
bool MayLeavePage(ToolId tool) {
    return tool == ToolId::Selection || tool == ToolId::Stamp;
}

/// The tools whose stroke or outline ends where the button goes up. A floating picture ends where it was dragged.
bool EndsAtRelease(ToolId tool) {
    return tool == ToolId::Pencil || tool == ToolId::Eraser || tool == ToolId::Selection;
}

bool ScrollsWhenDragged(ToolId tool) {
    return tool != ToolId::FloodFill && tool != ToolId::Stamp && tool != ToolId::Text && tool != ToolId::GraphPaper;
}

/// A quarter of how far `position` lies outside 0 to `last`, and one more.
int ScrollStep(int position, int last) {
    if (position < 0) {
        return (position >> 2) - 1;
    }
    return position > last ? ((position - last) >> 2) + 1 : 0;
}

bool IsPictureName(const Path& file) {
    return std::ranges::any_of(std::initializer_list<Sjis>{".GIF", ".BMP", ".JPG", ".JPEG", ".PNG"},
                               [&](const Sjis& extension) { return file.HasExtension(extension); });
}

class BlockWatcher : public QObject {
public:
    explicit BlockWatcher(std::function<void()> onBlocked) : m_onBlocked(std::move(onBlocked)) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::WindowBlocked) {
            m_onBlocked();
        }
        return false;
    }

private:
    std::function<void()> m_onBlocked;
};

}  // namespace

void CPaintCanvas::EndStrokeWhenBlocked() {
    // A modal dialog swallows the release, and the tool would go on drawing with no button held.
    m_blockWatcher = std::make_unique<BlockWatcher>([this] { OnButtonUp(); });
    m_host.CanvasWidget().window()->installEventFilter(m_blockWatcher.get());
}

CPaintTool& CPaintCanvas::Tool() const {
    return m_tools->Get(m_current);
}

void CPaintCanvas::WithTool(const std::function<void(CPaintTool&)>& step) {
    step(Tool());
    m_board.Repaint(std::exchange(m_shownOverlay, Tool().OverlayArea()));
    m_board.Repaint(m_shownOverlay);
}

bool CPaintCanvas::IsOnPage(QPoint point) const {
    return m_host.Mapping().ToView(m_board.Drawing().rect()).contains(point);
}

void CPaintCanvas::OnButtonDown(Qt::MouseButton button, QPoint point, Qt::KeyboardModifiers keys) {
    if (m_buttonHeld || m_dropsPresses || !IsOnPage(point) || (button != Qt::LeftButton && button != Qt::RightButton)) {
        return;
    }
    const Press press{m_board.Clamped(m_host.Mapping().ViewPointToCanvas(point)), keys,
                      ColorPalette().GetDrawColor(button), ColorPalette().GetGradation(button)};
    m_buttonHeld = true;
    m_toolPoint = press.point;
    WithTool([&](CPaintTool& tool) { tool.OnButtonDown(press); });
    SetToolCursor(press.point);
    if (m_current == ToolId::Text && m_board.options.dropsClicksAfterText) {
        // The timer fires only after the input that has queued up meanwhile.
        m_dropsPresses = true;
        QTimer::singleShot(0, &m_scrollTimer, [this] { m_dropsPresses = false; });
    }
}

void CPaintCanvas::OnMouseMove(QPoint point, Qt::KeyboardModifiers keys) {
    if (!m_buttonHeld && !IsOnPage(point)) {
        OnMouseLeave();
    } else if (m_buttonHeld && m_board.options.scrolls && ScrollsWhenDragged(m_current)) {
        MoveTool(ScrollTowards(point), keys);
    } else {
        MoveTool(point, keys);
    }
}

void CPaintCanvas::MoveTool(QPoint point, Qt::KeyboardModifiers keys) {
    const QPoint exact = m_host.Mapping().ViewPointToCanvas(point);
    const QPoint onPage = MayLeavePage(m_current) ? exact : m_board.Clamped(exact);
    m_toolPoint = onPage;
    WithTool([&](CPaintTool& tool) { tool.OnMouseMove(onPage, keys); });
    SetToolCursor(onPage);
}

QPoint CPaintCanvas::ScrollTowards(QPoint point) {
    const QPoint last = m_host.CanvasWidget().rect().bottomRight();
    m_scrollStep = {ScrollStep(point.x(), last.x()), ScrollStep(point.y(), last.y())};
    m_heldPoint = QPoint(std::clamp(point.x(), 0, last.x()), std::clamp(point.y(), 0, last.y())) + m_scrollStep;
    if (m_scrollStep.isNull()) {
        m_scrollTimer.stop();
    } else {
        m_host.ScrollBy(m_scrollStep);
        m_scrollTimer.start(kScrollPeriod);
    }
    return m_heldPoint;
}

void CPaintCanvas::OnCanvasTimer() {
    if (!m_host.ScrollBy(m_scrollStep).isNull()) {
        MoveTool(m_heldPoint, QGuiApplication::queryKeyboardModifiers());
    }
}

void CPaintCanvas::OnButtonUp(std::optional<QPoint> point) {
    if (!std::exchange(m_buttonHeld, false)) {
        return;
    }
    m_scrollTimer.stop();
    if (point && EndsAtRelease(m_current) && !m_tools->Selection().IsFloating()) {
        // A board that scrolls follows the pointer only up to the window's edge.
        const QRect window = m_host.CanvasWidget().rect();
        const QPoint inView = m_board.options.scrolls ? QPoint(std::clamp(point->x(), 0, window.right()),
                                                               std::clamp(point->y(), 0, window.bottom()))
                                                      : *point;
        const QPoint exact = m_host.Mapping().ViewPointToCanvas(inView);
        const QSize drawing = m_board.Drawing().size();
        const QPoint end(std::clamp(exact.x(), 0, drawing.width() - 2), std::clamp(exact.y(), 0, drawing.height() - 2));
        // A move to where the tool already is would widen an eraser's click.
        if (end != m_toolPoint) {
            m_toolPoint = end;
            WithTool([&](CPaintTool& tool) { tool.OnMouseMove(end, QGuiApplication::keyboardModifiers()); });
        }
    }
    WithTool(&CPaintTool::OnButtonUp);
    SetToolCursor(m_cursorPoint);
}

void CPaintCanvas::OnMouseLeave() {
    if (!m_buttonHeld) {
        WithTool(&CPaintTool::OnMouseLeave);
        m_host.CanvasWidget().unsetCursor();
    }
}

bool CPaintCanvas::OnKeyDown(int key, Qt::KeyboardModifiers keys) {
    bool taken = false;
    WithTool([&](CPaintTool& tool) { taken = tool.OnKeyDown(key, keys); });
    return taken;
}

void CPaintCanvas::OnDropFiles(const Path& file, QPoint point) {
    OnButtonUp();
    if (!IsPictureName(file) || !m_tools->TakeStampFromFile(file, false)) {
        return;
    }
    m_pastePending = false;
    SwitchTo(ToolId::Stamp);
    WithTool([&](CPaintTool& stamp) {
        Press press;
        press.point = m_board.Clamped(m_host.Mapping().ViewPointToCanvas(point));
        stamp.OnButtonDown(press);
        stamp.OnButtonUp();
    });
}

void CPaintCanvas::SetToolCursor(QPoint point) {
    m_cursorPoint = point;
    const bool square = m_current == ToolId::Eraser && m_board.options.squareEraserCursor;
    const QCursor usual = square ? SquareEraserCursor(Choices().eraserSize) : CursorOfTool(m_current);
    m_host.CanvasWidget().setCursor(Tool().CursorAt(point).value_or(usual));
}

void CPaintCanvas::DrawOverlay(QPainter& painter) const {
    if (Tool().OverlayArea().isEmpty()) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    Tool().DrawOverlay(painter, m_host.Mapping());
    painter.restore();
}

}  // namespace kuralim::paint
