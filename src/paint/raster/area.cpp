#include "paint/raster/area.h"

#include <QRegion>
#include <algorithm>
#include <cmath>

namespace kuralim::paint {

using pictures::Pixel;

Span EllipseSpan(const QRect& box, int y) {
    if (box.isEmpty() || y < box.top() || y > box.bottom()) {
        return {y};
    }
    const double down = (2.0 * (y - box.top()) + 1) / box.height() - 1;
    const double margin = box.width() * (1 - std::sqrt(1 - down * down)) / 2;
    // Every row keeps its middle pixels, so that a slim ellipse still reaches the ends of its box.
    const int inset = std::min(static_cast<int>(margin + 0.5), (box.width() - 1) / 2);
    return {y, box.left() + inset, box.right() - inset};
}

Area RectangleArea(const QRect& box) {
    Area area;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        area.push_back({y, box.left(), box.right()});
    }
    return area;
}

Area EllipseArea(const QRect& box) {
    Area area;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        area.push_back(EllipseSpan(box, y));
    }
    return area;
}

Area PolygonArea(const QPolygon& outline) {
    Area area;
    for (const QRect& part : QRegion(outline, Qt::OddEvenFill)) {
        const Area rows = RectangleArea(part);
        area.insert(area.end(), rows.begin(), rows.end());
    }
    std::ranges::sort(area, {}, &Span::y);
    return area;
}

Area OutlineRegion(const QImage& image, QPoint seed) {
    if (!image.rect().contains(seed)) {
        return {};
    }
    const Pixel color = image.pixel(seed);
    const int width = image.width();
    // Whole runs are taken at a time, so marking each run's first pixel is enough.
    std::vector<bool> taken(static_cast<std::size_t>(width) * image.height());
    Area area;
    const auto takeRunsTouching = [&](int y, int left, int right) {
        const auto* row = reinterpret_cast<const Pixel*>(image.constScanLine(y));
        for (int x = left; x <= right; ++x) {
            if (row[x] != color) {
                continue;
            }
            int start = x;
            while (start > 0 && row[start - 1] == color) {
                --start;
            }
            x = static_cast<int>(std::find_if(row + x, row + width, [color](Pixel p) { return p != color; }) - row);
            if (auto mark = taken[y * width + start]; !mark) {
                mark = true;
                area.push_back({y, start, x - 1});
            }
        }
    };
    takeRunsTouching(seed.y(), seed.x(), seed.x());
    for (std::size_t next = 0; next < area.size(); ++next) {
        const Span span = area[next];
        for (const int y : {span.y - 1, span.y + 1}) {
            if (y >= 0 && y < image.height()) {
                takeRunsTouching(y, span.left, span.right);
            }
        }
    }
    std::ranges::sort(area, {}, &Span::y);
    return area;
}

QRect BoundsOf(const Area& area) {
    if (area.empty()) {
        return {};
    }
    return {QPoint(std::ranges::min(area, {}, &Span::left).left, area.front().y),
            QPoint(std::ranges::max(area, {}, &Span::right).right, area.back().y)};
}

Span Clipped(Span span, const QImage& image) {
    if (span.y < 0 || span.y >= image.height()) {
        return {};
    }
    return {span.y, std::max(span.left, 0), std::min(span.right, image.width() - 1)};
}

void FillSpan(QImage& image, Span span, pictures::Color color) {
    if (span = Clipped(span, image); !span.IsEmpty()) {
        Pixel* row = RowOf(image, span.y);
        std::fill(row + span.left, row + span.right + 1, pictures::ToPixel(color));
    }
}

void FillArea(QImage& image, const Area& area, pictures::Color color) {
    for (const Span span : area) {
        FillSpan(image, span, color);
    }
}

}  // namespace kuralim::paint
