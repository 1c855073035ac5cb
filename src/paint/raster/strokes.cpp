#include "paint/raster/strokes.h"

#include <algorithm>
#include <cmath>

namespace kuralim::paint {
namespace {

using pictures::Color;

/// A hair less than pi, on purpose: it settles on which side the coordinates of level lines are cut.
constexpr double kPi = 3.1415926535;

int StepCount(QLine line) {
    return std::max(std::abs(line.dx()), std::abs(line.dy()));
}

QPoint PointAtStep(QLine line, int step) {
    return step == 0 ? line.p1() : line.p1() + (QPointF(line.dx(), line.dy()) * step / StepCount(line)).toPoint();
}

/// Every pixel within half the width of the line, both ends included.
QRect DrawRoundLine(QImage& image, QLine line, Pen pen) {
    const int reach = pen.width / 2;
    const QRect box = QRect::span(line.p1(), line.p2()).adjusted(-reach, -reach, reach, reach) & image.rect();
    const QPointF start = line.p1() - (pen.width % 2 == 0 ? QPointF(0.5, 0.5) : QPointF());
    const QPointF direction(line.dx(), line.dy());
    const double squaredLength = std::max(1.0, QPointF::dotProduct(direction, direction));
    const double squaredRadius = pen.width * pen.width / 4.0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        pictures::Pixel* row = RowOf(image, y);
        for (int x = box.left(); x <= box.right(); ++x) {
            const QPointF offset = QPointF(x, y) - start;
            const double along = std::clamp(QPointF::dotProduct(offset, direction) / squaredLength, 0.0, 1.0);
            const QPointF away = offset - direction * along;
            if (QPointF::dotProduct(away, away) <= squaredRadius) {
                row[x] = pictures::ToPixel(pen.color);
            }
        }
    }
    return box;
}

/// The middle line of an outline that is to stay inside `box`.
QRect PathInside(const QRect& box, Pen pen) {
    const QPoint inset(pen.width / 2, pen.width / 2);
    return QRect::span(box.topLeft() + inset, box.bottomRight() - inset);
}

}  // namespace

QRect DrawLine(QImage& image, QLine line, Pen pen) {
    if (line.isNull()) {
        return {};
    }
    if (pen.width > 1) {
        return DrawRoundLine(image, line, pen);
    }
    for (int step = 0; step < StepCount(line); ++step) {
        const QPoint point = PointAtStep(line, step);
        FillSpan(image, {point.y(), point.x(), point.x()}, pen.color);
    }
    return QRect::span(line.p1(), line.p2());
}

QRect SweepSquare(QImage& image, QLine path, int side, Color color) {
    const QRect box = QRect::span(path.p1(), path.p2()).adjusted(0, 0, side - 1, side - 1);
    Area area;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        area.push_back({y, box.right(), box.left()});
    }
    for (int step = 0; step <= StepCount(path); ++step) {
        const QPoint corner = PointAtStep(path, step);
        for (Span& span : std::span(area).subspan(corner.y() - box.top(), side)) {
            span.left = std::min(span.left, corner.x());
            span.right = std::max(span.right, corner.x() + side - 1);
        }
    }
    FillArea(image, area, color);
    return box;
}

QRect DrawRectangle(QImage& image, const QRect& box, Pen pen) {
    const QRect path = PathInside(box, pen);
    QRect drawn;
    for (const QLine edge : {QLine(path.topLeft(), path.topRight()), QLine(path.topRight(), path.bottomRight()),
                             QLine(path.bottomRight(), path.bottomLeft()), QLine(path.bottomLeft(), path.topLeft())}) {
        drawn |= DrawRoundLine(image, edge, pen);
    }
    return drawn;
}

QRect DrawEllipse(QImage& image, const QRect& box, Pen pen) {
    const int before = pen.width / 2;
    const int after = (pen.width - 1) / 2;
    const QRect outer = PathInside(box, pen).adjusted(-before, -before, after, after);
    const QRect inner = outer.adjusted(pen.width, pen.width, -pen.width, -pen.width);
    for (int y = outer.top(); y <= outer.bottom(); ++y) {
        const Span whole = EllipseSpan(outer, y);
        const Span hole = EllipseSpan(inner, y);
        if (hole.IsEmpty()) {
            FillSpan(image, whole, pen.color);
            continue;
        }
        // The hole keeps clear of the outside in all four directions, or a fill would leak through a thin outline.
        const int holeLeft =
            std::max({hole.left, whole.left + 1, EllipseSpan(outer, y - 1).left, EllipseSpan(outer, y + 1).left});
        const int thickness = holeLeft - whole.left;
        FillSpan(image, {y, whole.left, whole.left + thickness - 1}, pen.color);
        FillSpan(image, {y, whole.right - thickness + 1, whole.right}, pen.color);
    }
    return outer;
}

QPoint PointAtAngle(QLine shaft, int degrees, int length) {
    const double angle = -std::atan2(shaft.dy(), shaft.dx()) - degrees * kPi / 180;
    return shaft.p2() + QPoint(-static_cast<int>(length * std::cos(angle)), static_cast<int>(length * std::sin(angle)));
}

QRect DrawArrow(QImage& image, QLine shaft, const ArrowStyle& style, Color color) {
    if (shaft.isNull()) {
        return {};
    }
    const Pen pen{color, style.width};
    QRect drawn = DrawLine(image, shaft, pen);
    for (const int angle : {style.headAngle, -style.headAngle}) {
        drawn |= DrawLine(image, {shaft.p2(), PointAtAngle(shaft, angle, style.headLength)}, pen);
    }
    return drawn;
}

QRect DrawNumberLine(QImage& image, QLine line, const ScaleMarkStyle& style, Color color) {
    QRect drawn = DrawLine(image, line, {color, style.lineWidth});
    const int length = static_cast<int>(std::hypot(line.dx(), line.dy()));
    const double angle = std::atan2(line.dy(), line.dx()) - kPi;
    const auto place = [&](double along, double across) {
        return line.p1() + QPoint(std::lround(-along * std::cos(angle) - across * std::sin(angle)),
                                  std::lround(-along * std::sin(angle) + across * std::cos(angle)));
    };
    const int interval = std::max(1, style.interval);
    for (int mark = 0; mark <= length / interval; ++mark) {
        const bool major = mark % std::max(1, style.majorEvery) == 0;
        const double reach = (major ? style.majorLength : style.markLength) + (style.lineWidth + 1) / 2.0;
        const QLine tick(place(mark * interval, style.kind == ScaleMarkStyle::kOneSide ? -reach : reach),
                         place(mark * interval, style.kind == ScaleMarkStyle::kBothSides ? -reach : 0));
        drawn |= DrawLine(image, tick, {color, major ? style.majorPenWidth : style.markPenWidth});
    }
    return drawn;
}

}  // namespace kuralim::paint
