#include "choosers/colour_buttons.h"

#include <QMouseEvent>
#include <QPainter>

#include "desktop/look.h"
#include "formats/note/colours.h"

namespace kuralim::choosers {
namespace {

constexpr pictures::Color kPaperColor = pictures::MakeColor(255, 251, 240);

}  // namespace

PaletteCellButton::PaletteCellButton(const QString& name, QWidget* parent) : QAbstractButton(parent) {
    setAccessibleName(name);
}

void PaletteCellButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintInside(painter);
    painter.setPen(Qt::black);
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    if (hasFocus() || isChecked()) {
        painter.setPen(Qt::white);
        painter.drawRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
        painter.setPen(desktop::colour::kAccent);
        painter.drawRect(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5));
    }
}

void PaletteCellButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton && event->type() == QEvent::MouseButtonPress && onRightClick) {
        onRightClick();
    }
    QAbstractButton::mousePressEvent(event);
}

void PaletteCellButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Menu && onRightClick) {
        onRightClick();
    } else {
        QAbstractButton::keyPressEvent(event);
    }
}

CColorCellButton::CColorCellButton(const QString& name, QWidget* parent)
    : PaletteCellButton(name, parent), m_color(kPaperColor) {}

void CColorCellButton::SetStandardColor(int index) {
    SetColor(index >= 0 && index < kStandardColourCount ? StandardColour(index).Bgr() : kPaperColor);
}

void CColorCellButton::SetColor(pictures::Color color) {
    m_color = color;
    update();
}

void CColorCellButton::PaintInside(QPainter& painter) const {
    painter.fillRect(rect(), QColor(pictures::ToPixel(m_color)));
}

CGradationButton::CGradationButton(const QString& name, Filler fill, QWidget* parent)
    : PaletteCellButton(name, parent), m_fill(std::move(fill)) {}

void CGradationButton::DrawSample(int preset) {
    m_preset = preset;
    RenderSample();
    update();
}

void CGradationButton::RenderSample() {
    m_sample = QImage(size().expandedTo({1, 1}), QImage::Format_RGB32);
    m_fill(m_sample, m_preset);
}

void CGradationButton::resizeEvent(QResizeEvent*) {
    if (!m_sample.isNull() && m_sample.size() != size()) {
        RenderSample();
    }
}

void CGradationButton::PaintInside(QPainter& painter) const {
    painter.fillRect(rect(), Qt::white);
    painter.drawImage(QPoint(0, 0), m_sample);
}

}  // namespace kuralim::choosers
