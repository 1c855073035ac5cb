#pragma once

#include <QAbstractButton>
#include <QImage>
#include <functional>

#include "pictures/color.h"

namespace kuralim::choosers {

/// A framed cell of a palette. A right click, or the menu key, sets what the right mouse button draws with.
class PaletteCellButton : public QAbstractButton {
public:
    std::function<void()> onRightClick;

    QSize sizeHint() const override { return {22, 22}; }

protected:
    /// `name` is the accessible name.
    PaletteCellButton(const QString& name, QWidget* parent);

    virtual void PaintInside(QPainter& painter) const = 0;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

class CColorCellButton : public PaletteCellButton {
public:
    explicit CColorCellButton(const QString& name, QWidget* parent = nullptr);

    /// An index outside 0 to 15 gives the paper colour, which the cell also has at first.
    void SetStandardColor(int index);
    void SetColor(pictures::Color color);
    pictures::Color GetColor() const { return m_color; }

protected:
    void PaintInside(QPainter& painter) const override;

private:
    pictures::Color m_color;
};

/// White until its first sample is drawn. The sample has the button's own size, as the preset would fill a figure of
/// that size, and is drawn again when the button's size changes.
class CGradationButton : public PaletteCellButton {
public:
    /// Fills the whole image with a gradation preset.
    using Filler = std::function<void(QImage& sample, int preset)>;

    CGradationButton(const QString& name, Filler fill, QWidget* parent = nullptr);

    void DrawSample(int preset);
    int GetStyle() const { return m_preset; }

protected:
    void PaintInside(QPainter& painter) const override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void RenderSample();

    Filler m_fill;
    int m_preset = 0;
    /// Null until the first sample.
    QImage m_sample;
};

}  // namespace kuralim::choosers
