#pragma once

#include <QRect>

namespace kuralim::client {

/// Which part of the map shows in a window, and how large. View points are the window's pixels.
class MapViewport {
public:
    static constexpr int kMinLevel = -5;
    static constexpr int kMaxLevel = 6;

    /// `window` includes the scroll bars, which take `barThickness` where they are needed. The origin stays.
    void SetWindow(QSize window, int barThickness);
    /// Back to level 0 and the map's corner. With `actualSize` a map that is smaller than the window is not enlarged.
    void Reset(bool actualSize = false);

    bool CanZoomIn() const { return m_level < kMaxLevel; }
    bool CanZoomOut() const { return m_level > kMinLevel && !ScrollLimit().isNull(); }
    /// What lies under `viewPoint` comes to the middle.
    void ZoomIn(QPoint viewPoint);
    void ZoomOut();
    double Zoom() const { return m_zoom; }

    /// In map units.
    QRect VisibleMap() const { return {m_origin, m_visibleSize}; }
    QPoint ScrollLimit() const;
    void ScrollTo(QPoint origin);

    /// The window without its scroll bars.
    QRect ClientRect() const { return {{}, m_clientSize}; }
    /// Where the whole map lies, mostly reaching beyond the window.
    QRect MapRect() const;
    QPoint ToView(QPoint place) const;
    QPointF ToMap(QPointF viewPoint) const;

private:
    void Measure();
    void CentreOn(QPoint place);
    QPoint Margin() const;

    QSize m_window{0, 0};
    int m_barThickness = 0;
    int m_level = 0;
    bool m_actualSize = false;
    QPoint m_origin;

    // Follow from the above.
    double m_zoom = 1.0;
    QSize m_clientSize{0, 0};
    QSize m_visibleSize{0, 0};
};

}  // namespace kuralim::client
