#pragma once

#include <QTimer>
#include <random>

#include "paint/tools/tool.h"

namespace kuralim::paint {

/// Paints squares of the line width, centred on the pointer.
class CPencilTool : public CPaintTool {
public:
    using CPaintTool::CPaintTool;

    void OnButtonDown(const Press& press) override;
    void OnMouseMove(QPoint point, Qt::KeyboardModifiers keys) override;
    void OnButtonUp() override { m_last.reset(); }

private:
    std::optional<QPoint> m_last;
    Color m_color = pictures::kBlack;
};

/// Paints squares of the background colour that hang from the pointer.
class CEraserTool : public CPaintTool {
public:
    using CPaintTool::CPaintTool;

    void OnButtonDown(const Press& press) override;
    void OnMouseMove(QPoint point, Qt::KeyboardModifiers keys) override;
    void OnButtonUp() override { m_erasing = false; }
    void OnMouseLeave() override;
    void End() override { m_point.reset(); }

    QRect OverlayArea() const override;
    void DrawOverlay(QPainter& painter, const ViewMapping& view) const override;

private:
    std::optional<QPoint> m_point;
    bool m_erasing = false;
};

/// Scatters dots around the pointer, also while it rests.
class CSprayTool : public CPaintTool {
public:
    explicit CSprayTool(Board& board);

    void OnButtonDown(const Press& press) override;
    void OnMouseMove(QPoint point, Qt::KeyboardModifiers keys) override;
    void OnButtonUp() override { m_timer.stop(); }

private:
    /// Gives the area that its dots lie in.
    QRect Burst(QPoint centre);
    QPoint RandomOffset(int radius);

    QTimer m_timer;
    std::minstd_rand m_random{std::random_device()()};
    QPoint m_last;
    Color m_color = pictures::kBlack;
};

/// Fills the area of one colour around the pointer.
class CFloodFillTool : public CPaintTool {
public:
    using CPaintTool::CPaintTool;

    void OnButtonDown(const Press& press) override;
};

}  // namespace kuralim::paint
