#include "client/map/arranging.h"

#include <algorithm>
#include <cmath>

#include "client/map/viewport.h"

namespace kuralim::client {
namespace {

constexpr int kMostTries = 9;
constexpr int kGrid = 10;

bool Overlap(QPoint first, QPoint second, int height) {
    return std::abs(first.x() - second.x()) < height && std::abs(first.y() - second.y()) < height;
}

/// As much of `shift` as keeps the span from `low` to `high` between 0 and `limit`.
double Confined(double shift, double low, double high, int limit) {
    return std::max(std::min(shift, limit - high), -low);
}

}  // namespace

std::set<int> FindOverlaps(const std::vector<QPoint>& corners, int current, int height) {
    std::set<int> overlapping;
    for (int index = 0; index < std::ssize(corners); ++index) {
        const auto liesUnder = [&](QPoint other) { return Overlap(other, corners[index], height); };
        if (index != current && ((current >= 0 && liesUnder(corners[current])) ||
                                 std::any_of(corners.begin(), corners.begin() + index, liesUnder))) {
            overlapping.insert(index);
        }
    }
    return overlapping;
}

std::map<int, QPoint> SpreadCards(std::vector<QPoint> corners, const std::set<int>& overlapping, QPoint centre,
                                  int height) {
    // A card that is still to be moved is in nobody's way.
    std::set<int> waiting = overlapping;
    const auto blockerAt = [&](QPoint place) -> std::optional<QPoint> {
        for (int index = 0; index < std::ssize(corners); ++index) {
            if (Overlap(corners[index], place, height) && !waiting.contains(index)) {
                return corners[index];
            }
        }
        return std::nullopt;
    };

    std::map<int, QPoint> moves;
    for (const int index : overlapping) {
        QPoint place = corners[index];
        const QPoint step(place.x() < centre.x() ? height : -height, place.y() < centre.y() ? height : -height);
        for (int tries = 0; tries < kMostTries; ++tries) {
            const std::optional<QPoint> blocker = blockerAt(place);
            if (!blocker) {
                moves[index] = corners[index] = place;
                break;
            }
            place = *blocker + step;
        }
        waiting.erase(index);
    }
    return moves;
}

CardDrag::CardDrag(const std::vector<CInfoMapCard*>& cards, QSize cardSize, const MapViewport& view, QPoint pointer)
    : m_view(view), m_anchor(view.ToMap(pointer)) {
    for (CInfoMapCard* card : cards) {
        m_cards.push_back({card, card->position});
        m_bounds |= QRectF(card->position, QSizeF(cardSize) / view.Zoom());
    }
}

void CardDrag::MoveTo(QPoint pointer, bool snaps) {
    const QPointF wanted = m_view.ToMap(pointer) - m_anchor;
    const QPointF shift(Confined(wanted.x(), m_bounds.left(), m_bounds.right(), kMapSize.width()),
                        Confined(wanted.y(), m_bounds.top(), m_bounds.bottom(), kMapSize.height()));
    for (const auto& [card, start] : m_cards) {
        QPoint place = start + shift.toPoint();
        if (snaps) {
            place = m_view.ToMap(m_view.ToView(place) / kGrid * kGrid).toPoint();
        }
        card->position = OntoMap(place);
    }
}

}  // namespace kuralim::client
