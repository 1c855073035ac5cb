#pragma once

#include <QRect>

// Page units to a painter's pixels. Every painter of a page scales by these alone, so that the editor, the viewer and
// printing put an item of a page on the same pixels at any zoom.

namespace kuralim::page {

/// Each edge is multiplied and cut, so that neighbours still meet.
QRect Scaled(const QRect& area, double scale);
QPoint Scaled(QPoint point, double scale);

/// The page point whose scaled place holds pixel `pixel`, so that a click hits what is drawn under it, edge pixels
/// included.
QPoint PagePointAt(QPoint pixel, double scale);

/// The whole page's image at a scale.
QSize ScaledPage(double scale);

}  // namespace kuralim::page
