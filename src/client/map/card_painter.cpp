#include "client/map/card_painter.h"

#include <QPainter>

#include "desktop/look.h"
#include "page/fonts.h"
#include "pictures/qt_text.h"

namespace kuralim::client {
namespace {

constexpr int kPenWidth = 2;
constexpr int kIndent = 6;
constexpr int kPadding = 7;
constexpr QSize kMarkSize{12, 12};
constexpr QSize kChildIconSize{16, 16};

int FontPixels(const MapSettings& settings) {
    return page::PixelsOfPoints(settings.largeText ? 16 : 8);
}

int MarkWidth(const MapSettings& settings) {
    return settings.showBookmarkMarks ? kMarkSize.width() : 0;
}

QRect IconBox(const QRect& box, int offset, QSize size) {
    return {box.topLeft() + QPoint(kPenWidth + offset, (box.height() - size.height()) / 2), size};
}

/// An invalid colour is not drawn.
struct BoxColours {
    QColor fill;
    QColor border;
};

BoxColours ColoursOf(CardLook look, int fillCode) {
    const std::optional<std::uint32_t> own = MapColour(fillCode);
    const auto framed = [&](QRgb fill, QRgb border) { return BoxColours{own ? QColor(fill) : QColor(), border}; };
    switch (look) {
    case CardLook::Normal: break;
    case CardLook::ParentOfSelectedRow: return framed(0xE0E0FF, 0x80C0FF);
    case CardLook::Pending: return framed(0xFFFFFF, 0xFF0000);
    case CardLook::Selected: return framed(0xFAF5EB, 0x80A2E0);
    case CardLook::Overlapping: return framed(0x00A040, 0x00C040);
    case CardLook::Unavailable: return {QColor(0xC0C0C0), {}};
    }
    return {own ? QColor(*own) : QColor(), {}};
}

void DrawBox(QPainter& painter, const QRect& box, CardLook look, int fillCode) {
    const BoxColours colours = ColoursOf(look, fillCode);
    if (colours.fill.isValid()) {
        painter.fillRect(box, colours.fill);
    }
    if (colours.border.isValid()) {
        constexpr double kInset = kPenWidth / 2.0;
        painter.setPen(QPen(colours.border, kPenWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.drawRect(QRectF(box).adjusted(kInset, kInset, -kInset, -kInset));
    }
}

}  // namespace

QSize CalcCardSize(const MapSettings& settings) {
    const int labelWidth = LabelChars(settings) * FontPixels(settings) + 1;
    return {MarkWidth(settings) + kChildIconSize.width() + kIndent + labelWidth, FontPixels(settings) + kPadding};
}

CardPainter::CardPainter(const MapSettings& settings)
    : m_settings(settings),
      m_cardSize(CalcCardSize(settings)),
      m_font(page::FontOfFace("ＭＳ ゴシック", FontPixels(settings))),
      m_marks{desktop::PicturePixmap("map/bookmark_off", kMarkSize),
              desktop::PicturePixmap("map/bookmark_on", kMarkSize)},
      m_childIcons{desktop::PicturePixmap("databases/parent", kChildIconSize),
                   desktop::PicturePixmap("databases/family", kChildIconSize)} {}

int CardPainter::RowWidth() const {
    return m_cardSize.width() - kChildIconSize.width();
}

QRect CardPainter::BookmarkBox(const QRect& box) const {
    return m_settings.showBookmarkMarks ? IconBox(box, 0, kMarkSize) : QRect();
}

QRect CardPainter::ChildIconBox(const QRect& box) const {
    return IconBox(box, MarkWidth(m_settings), kChildIconSize);
}

void CardPainter::DrawOnMap(QPainter& painter, const CInfoMapCard& card, const QRect& box, CardLook look) const {
    DrawBox(painter, box, look, m_settings.cardFillColour);
    DrawMark(painter, card, box);
    painter.drawPixmap(ChildIconBox(box).topLeft(), m_childIcons[card.childCount > 0]);
    DrawLabel(painter, card.label, box, MarkWidth(m_settings) + kChildIconSize.width(), m_settings.cardTextColour);
}

void CardPainter::DrawRow(QPainter& painter, const CInfoCardRow& row, const QRect& box, bool selected) const {
    DrawBox(painter, box, selected ? CardLook::Selected : CardLook::Normal, m_settings.listFillColour);
    DrawMark(painter, row, box);
    DrawLabel(painter, row.label, box, MarkWidth(m_settings), m_settings.listTextColour);
}

void CardPainter::DrawMark(QPainter& painter, const CInfoCard& card, const QRect& box) const {
    if (m_settings.showBookmarkMarks) {
        painter.drawPixmap(BookmarkBox(box).topLeft(), m_marks[card.bookmarked]);
    }
}

void CardPainter::DrawLabel(QPainter& painter, const Sjis& label, const QRect& box, int iconsWidth,
                            int colourCode) const {
    const auto [entry, isNew] = m_labels.try_emplace(label);
    QStaticText& text = entry->second;
    if (isNew) {
        text.setTextFormat(Qt::PlainText);
        text.setText(ToQt(label));
    }
    painter.setFont(m_font);
    painter.setPen(QColor(MapColour(colourCode).value_or(0)));
    painter.drawStaticText(box.topLeft() + QPoint(iconsWidth + kIndent - 1, kPadding / 2), text);
}

}  // namespace kuralim::client
