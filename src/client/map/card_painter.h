#pragma once

#include <QFont>
#include <QPixmap>
#include <QStaticText>
#include <unordered_map>

#include "client/map/card.h"

class QPainter;

namespace kuralim::client {

enum class CardLook {
    Normal,
    ParentOfSelectedRow,
    Pending,  ///< The card being placed, or the parent chosen for a new child.
    Selected,
    Unavailable,
    Overlapping,
};

/// The size of a parent's card in pixels, which is the same at every zoom.
QSize CalcCardSize(const MapSettings& settings);

/// Draws cards as a map's settings ask. From the left a card has its bookmark mark, a parent's child icon, and the
/// label.
class CardPainter {
public:
    explicit CardPainter(const MapSettings& settings = {});

    QSize CardSize() const { return m_cardSize; }
    int RowWidth() const;

    /// Empty while marks are not shown.
    QRect BookmarkBox(const QRect& box) const;
    QRect ChildIconBox(const QRect& box) const;

    void DrawOnMap(QPainter& painter, const CInfoMapCard& card, const QRect& box, CardLook look) const;
    void DrawRow(QPainter& painter, const CInfoCardRow& row, const QRect& box, bool selected) const;

private:
    void DrawMark(QPainter& painter, const CInfoCard& card, const QRect& box) const;
    void DrawLabel(QPainter& painter, const Sjis& label, const QRect& box, int iconsWidth, int colourCode) const;

    MapSettings m_settings;
    QSize m_cardSize;
    QFont m_font;
    /// Each without and with what it stands for.
    std::array<QPixmap, 2> m_marks;
    std::array<QPixmap, 2> m_childIcons;
    /// Laying out hundreds of labels anew would make panning stutter.
    mutable std::unordered_map<Sjis, QStaticText> m_labels;
};

}  // namespace kuralim::client
