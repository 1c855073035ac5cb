#include "client/shell/menu/menu_button.h"

#include <QKeyEvent>
#include <QPainter>

#include "desktop/look.h"

namespace kuralim::client {
namespace {

// A button is drawn 96 units wide, whatever its size.
constexpr qreal kWidth = 96;
constexpr qreal kDepth = 4;
constexpr qreal kCornerRadius = 13;
constexpr int kCaptionHeight = 16;
constexpr int kReadingHeight = 9;
constexpr QRectF kPictureAbove{22, 5, 52, 52};
constexpr QRectF kCaptionBelow{5, 69, 86, kCaptionHeight};
constexpr QRectF kPictureBeside{7, 6, 32, 32};
constexpr QRectF kCaptionBeside{40, 14, 50, kCaptionHeight};
constexpr qreal kDisabledOpacity = 0.4;

}  // namespace

CMenuButton::CMenuButton(const QString& caption, const QString& picture, const QColor& colour, QWidget* parent)
    : QAbstractButton(parent), m_picture(picture), m_colour(colour) {
    setText(caption);
    setAccessibleName(caption);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void CMenuButton::SetPicture(const QString& picture) {
    m_picture = picture;
    update();
}

void CMenuButton::SetReading(const QString& reading, int kanjiCount) {
    m_reading = reading;
    m_kanjiCount = kanjiCount;
    update();
}

void CMenuButton::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1 : kDisabledOpacity);
    const qreal scale = width() / kWidth;
    painter.scale(scale, scale);

    const QRectF card = QRectF(0, 0, kWidth, height() / scale - kDepth).adjusted(1.5, 1.5, -1.5, -1.5);
    painter.setPen(QPen(m_colour.darker(125), 2));
    painter.setBrush(m_colour.darker(125));
    painter.drawRoundedRect(card.translated(0, kDepth), kCornerRadius, kCornerRadius);
    painter.translate(0, isDown() ? kDepth : 0);
    DrawCard(painter, card);

    const bool isWide = width() > height();
    desktop::DrawPicture(painter, m_picture, isWide ? kPictureBeside : kPictureAbove);
    DrawCaption(painter, isWide ? kCaptionBeside : kCaptionBelow);
}

void CMenuButton::DrawCard(QPainter& painter, const QRectF& card) const {
    painter.setPen(hasFocus() ? QPen(desktop::colour::kAccent, 3) : QPen(m_colour, 2));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(card, kCornerRadius, kCornerRadius);

    QColor tint = m_colour;
    tint.setAlphaF(underMouse() ? 0.45F : 0.2F);
    painter.setBrush(tint);
    painter.drawRoundedRect(card, kCornerRadius, kCornerRadius);
}

void CMenuButton::DrawCaption(QPainter& painter, const QRectF& place) const {
    QFont caption = font();
    caption.setPixelSize(kCaptionHeight);
    caption.setBold(true);
    while (QFontMetricsF(caption).horizontalAdvance(text()) > place.width()) {
        caption.setPixelSize(caption.pixelSize() - 1);
    }
    painter.setPen(desktop::colour::kInk);
    painter.setFont(caption);
    painter.drawText(place, Qt::AlignCenter | Qt::TextDontClip, text());

    const QFontMetricsF metrics(caption);
    const QRectF aboveKanji(place.center().x() - metrics.horizontalAdvance(text()) / 2,
                            place.top() - kReadingHeight - 1, metrics.horizontalAdvance(text().left(m_kanjiCount)),
                            kReadingHeight);
    QFont reading = font();
    reading.setPixelSize(kReadingHeight);
    painter.setFont(reading);
    painter.drawText(aboveKanji, Qt::AlignCenter | Qt::TextDontClip, m_reading);
}

void CMenuButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QAbstractButton::keyPressEvent(event);
    } else if (!event->isAutoRepeat()) {
        click();
    }
}

}  // namespace kuralim::client
