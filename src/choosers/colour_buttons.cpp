#include "choosers/colour_buttons.h"

#include <QMouseEvent>
#include <QPainter>

#include "desktop/look.h"
#include "formats/note/colours.h"

namespace kuralim::choosers {
namespace {

constexpr pictures::Color kPaperColor = pictures::MakeColor(255, 251, 240);
constexpr QSize kSampleSize(48, 48);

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
    : PaletteCellButton(name, parent), m_fill(std::move(fill)), m_sample(kSampleSize, QImage::Format_RGB32) {
    m_sample.fill(Qt::white);
}

void CGradationButton::DrawSample(int preset) {
    m_preset = preset;
    m_fill(m_sample, preset);
    update();
}

void CGradationButton::PaintInside(QPainter& painter) const {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), m_sample);
}

}  // namespace kuralim::choosers
