#include "client/map/viewport.h"

#include <algorithm>

#include "client/map/card.h"

namespace kuralim::client {
namespace {

constexpr std::array<double, MapViewport::kMaxLevel - MapViewport::kMinLevel + 1> kFactors{
    0.25, 0.35355339, 0.5, 0.70710678, 0.8660254, 1.0, 1.22477448, 1.41421356, 2.0, 2.82842712, 4.0, 5.65685424};

QPoint Half(QSize size) {
    return QPoint(size.width(), size.height()) / 2;
}

}  // namespace

void MapViewport::SetWindow(QSize window, int barThickness) {
    m_window = window.expandedTo({1, 1});
    m_barThickness = barThickness;
    Measure();
}

void MapViewport::Reset(bool actualSize) {
    m_level = 0;
    m_origin = {};
    m_actualSize = actualSize;
    Measure();
}

void MapViewport::ZoomIn(QPoint viewPoint) {
    if (CanZoomIn()) {
        const QPoint centre = ToMap(viewPoint).toPoint();
        ++m_level;
        CentreOn(centre);
    }
}

void MapViewport::ZoomOut() {
    if (CanZoomOut()) {
        --m_level;
        CentreOn(m_origin + Half(m_visibleSize));
    }
}

void MapViewport::CentreOn(QPoint place) {
    Measure();
    ScrollTo(place - Half(m_visibleSize));
}

void MapViewport::Measure() {
    m_zoom = kFactors[m_level - kMinLevel];
    const QSize zoomed = kMapSize * m_zoom;
    m_clientSize = m_window;
    if (zoomed.width() <= m_window.width() && zoomed.height() <= m_window.height()) {
        if (!m_actualSize) {
            m_zoom = std::min(1.0 * m_window.width() / kMapSize.width(), 1.0 * m_window.height() / kMapSize.height());
        }
        m_visibleSize = kMapSize;
    } else {
        // The room that one scroll bar takes may call for the other.
        const QSize besideBars = m_window - QSize(m_barThickness, m_barThickness);
        m_clientSize = {zoomed.height() > besideBars.height() ? besideBars.width() : m_window.width(),
                        zoomed.width() > besideBars.width() ? besideBars.height() : m_window.height()};
        m_visibleSize = (m_clientSize / m_zoom).boundedTo(kMapSize);
    }
    ScrollTo(m_origin);
}

QPoint MapViewport::ScrollLimit() const {
    const QSize hidden = kMapSize - m_visibleSize;
    return {hidden.width(), hidden.height()};
}

void MapViewport::ScrollTo(QPoint origin) {
    const QPoint limit = ScrollLimit();
    m_origin = {std::clamp(origin.x(), 0, limit.x()), std::clamp(origin.y(), 0, limit.y())};
}

QPoint MapViewport::Margin() const {
    return {std::max(0, (m_clientSize.width() - (kMapSize * m_zoom).width()) / 2), 0};
}

QRect MapViewport::MapRect() const {
    return {ToView({}), kMapSize * m_zoom};
}

QPoint MapViewport::ToView(QPoint place) const {
    // Rounded apart, so that all cards take the same steps as the picture when it scrolls.
    return place * m_zoom - m_origin * m_zoom + Margin();
}

QPointF MapViewport::ToMap(QPointF viewPoint) const {
    return (viewPoint - ToView({})) / m_zoom;
}

}  // namespace kuralim::client
