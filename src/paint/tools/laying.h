#pragma once

#include "paint/text_style.h"
#include "paint/tools/laid_picture.h"

namespace kuralim::paint {

/// Each press lays a picture, which follows the hidden pointer until the release.
class LayingTool : public CPaintTool {
public:
    explicit LayingTool(Board& board) : CPaintTool(board), m_laid(board) {}

    void OnButtonDown(const Press& press) override;
    void OnMouseMove(QPoint point, Qt::KeyboardModifiers keys) override;
    void OnButtonUp() override { m_laid.Forget(); }
    std::optional<QCursor> CursorAt(QPoint point) const override;

protected:
    virtual QImage PictureFor(const Press& press) = 0;
    virtual QPoint PositionFor(QPoint point) const { return point; }
    bool IsLaying() const { return m_laid.IsLaid(); }

private:
    LaidPicture m_laid;
};

/// Lays a text in the pressed button's colour.
class CTextTool : public LayingTool {
public:
    using LayingTool::LayingTool;

    void Setup(const TextStyle& style);
    /// As last set up, for the next text to start from.
    const TextStyle& Style() const { return m_style; }

    void OnMouseMove(QPoint point, Qt::KeyboardModifiers keys) override;
    void OnMouseLeave() override { m_hover.reset(); }
    void End() override { m_hover.reset(); }
    QRect OverlayArea() const override;
    void DrawOverlay(QPainter& painter, const ViewMapping& view) const override;

protected:
    QImage PictureFor(const Press& press) override;

private:
    TextStyle m_style;
    QSize m_size;
    std::optional<QPoint> m_hover;
};

/// Lays a sheet of graph paper, always on the grid.
class CGraphPaperTool : public LayingTool {
public:
    using LayingTool::LayingTool;

    void Setup(const QImage& paper) { m_paper = paper; }
    void End() override { m_paper = {}; }

protected:
    QImage PictureFor(const Press&) override { return m_paper; }
    QPoint PositionFor(QPoint point) const override { return m_board.Snapped(point); }

private:
    QImage m_paper;
};

}  // namespace kuralim::paint
