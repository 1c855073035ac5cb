#pragma once

#include <QRect>
#include <map>
#include <set>
#include <vector>

#include "client/map/card.h"

// Where cards go when they are dragged or spread apart. Since cards keep their size at every zoom, distances are in
// view pixels.
namespace kuralim::client {

class MapViewport;

/// The cards that lie on the current card or on an earlier one: their `corners` are less than `height` apart both ways.
std::set<int> FindOverlaps(const std::vector<QPoint>& corners, int current, int height);

/// New corners for the overlapping cards, each some steps towards `centre`. One that finds no room is left out.
std::map<int, QPoint> SpreadCards(std::vector<QPoint> corners, const std::set<int>& overlapping, QPoint centre,
                                  int height);

/// Keeps some cards under the pointer and on the map, also while the map scrolls. They must outlive the drag.
class CardDrag {
public:
    CardDrag(const std::vector<CInfoMapCard*>& cards, QSize cardSize, const MapViewport& view, QPoint pointer);

    /// With `snaps` each card goes to the nearest multiple of ten pixels.
    void MoveTo(QPoint pointer, bool snaps);

private:
    struct Dragged {
        CInfoMapCard* card;
        QPoint start;
    };

    const MapViewport& m_view;
    std::vector<Dragged> m_cards;
    // In map units, at the start.
    QPointF m_anchor;
    QRectF m_bounds;
};

}  // namespace kuralim::client
