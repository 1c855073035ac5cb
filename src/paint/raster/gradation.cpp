#include "paint/raster/gradation.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>
#include <system_error>
#include <thread>

namespace kuralim::paint {
namespace {

using pictures::Pixel;
using Geometry = GradationPreset::Geometry;

/// Paints one whole row of the gradation's box. Everything below counts from the box's top-left corner unless it
/// takes the box itself.
using RowPainter = std::function<void(int y, std::span<Pixel> row)>;

int Near(double value) {
    return static_cast<int>(value + 0.5);
}

int Cut(double value) {
    return static_cast<int>(value);
}

void FillBetween(std::span<Pixel> row, int begin, int end, Pixel color) {
    begin = std::max(begin, 0);
    end = std::min<int>(end, std::ssize(row));
    if (begin < end) {
        std::fill(row.begin() + begin, row.begin() + end, color);
    }
}

/// Bands of one pixel across: each row is a stretch of the band colours, from `firstBand(y)` on.
RowPainter SlidingBands(std::vector<Pixel> colors, std::function<int(int)> firstBand) {
    return [colors = std::move(colors), firstBand = std::move(firstBand)](int y, std::span<Pixel> row) {
        std::copy_n(colors.begin() + firstBand(y), row.size(), row.begin());
    };
}

/// The top-left corner of the small rectangle that the rings close in on.
QPoint RingTarget(int preset, const QRect& box, QSize target, bool round) {
    const double w = box.width();
    const double h = box.height();
    const double xs = target.width();
    const double ys = target.height();
    const auto at = [&](double across, double down) {
        return box.topLeft() + QPoint(Near(across * w - 0.5 * xs), Near(down * h - 0.5 * ys));
    };
    // An ellipse has no corners, so there the target moves in from them.
    const QPoint upperRight(Cut(box.left() + 0.85 * w + 0.15 * xs) - 1 - target.width(),
                            Cut(box.top() + 0.16 * h - 0.16 * ys) + 1);
    const QPoint lowerLeft(Cut(box.left() + 0.15 * w - 0.15 * xs) + 1 - target.width(),
                           Cut(box.top() + 0.84 * h + 0.16 * ys) - 1);
    const QPoint upperLeft(Cut(box.left() + 0.16 * w + 0.16 * xs) - 1 + Near(0.05 * w),
                           Cut(box.top() + 0.16 * h + 0.16 * ys) - 1 + Near(0.05 * h));
    switch (preset) {
    case 31: return round ? upperRight + QPoint(-Near(0.075 * w), Near(0.075 * h)) : at(0.8, 0.1);
    case 35: return round ? lowerLeft + QPoint(Near(0.1 * w), -Near(0.175 * h)) : at(0.2, 0.7);
    case 36: return round ? upperLeft : box.topLeft();
    case 37: return round ? lowerLeft + QPoint(Near(0.05 * w), -Near(0.075 * h)) : at(0.2, 0.75);
    case 42: return round ? upperLeft : at(0.175, 0.175);
    default: return box.topLeft() + QPoint(box.width() / 2 - target.width() / 2, box.height() - target.height());
    }
}

/// From the whole box inwards.
std::vector<QRect> MakeRings(int preset, const QRect& box, bool round) {
    const double aspect = static_cast<double>(box.width()) / box.height();
    const QSize size = aspect >= 1 ? QSize(Near(aspect), 1) : QSize(1, Near(1.0 * box.height() / box.width()));
    const QRect target(RingTarget(preset, box, size, round), size);
    const int count = std::max(std::abs(box.right() - target.right()), std::abs(box.top() - target.top()));
    const QRect whole({}, box.size());
    std::vector<QRect> rings{whole};
    for (int ring = 1; ring <= count; ++ring) {
        const auto inset = [&](int from, int to) {
            const double step = static_cast<float>(std::abs(from - to) / static_cast<double>(count));
            return Cut(ring * step);
        };
        rings.push_back(whole.adjusted(inset(box.left(), target.left()), inset(box.top(), target.top()),
                                       -inset(box.right(), target.right()), -inset(box.bottom(), target.bottom())));
    }
    return rings;
}

RowPainter RingBands(const GradationPreset& preset, std::vector<QRect> rings, bool round) {
    std::vector<Pixel> colors = preset.BandColors(std::ssize(rings) - 1);
    return [colors = std::move(colors), rings = std::move(rings), round](int y, std::span<Pixel> row) {
        // Each ring lies within the one before, so those that reach this row come first.
        const auto reaching = std::ranges::partition_point(
            rings, [y](const QRect& ring) { return !ring.isEmpty() && y >= ring.top() && y <= ring.bottom(); });
        // From the inside out, each ring adds only what lies beside those within it.
        Span painted;
        for (auto index = std::distance(rings.begin(), reaching) - 1; index >= 0; --index) {
            const QRect& ring = rings[index];
            const Span span = round ? EllipseSpan(ring, y) : Span{y, ring.left(), ring.right()};
            if (painted.IsEmpty()) {
                painted = {y, span.left, span.left - 1};
            }
            FillBetween(row, span.left, painted.left, colors[index]);
            FillBetween(row, painted.right + 1, span.right + 1, colors[index]);
            painted = {y, std::min(painted.left, span.left), std::max(painted.right, span.right)};
        }
    };
}

/// A positive angle turns anticlockwise on the screen.
QPoint RotatePoint(QPoint centre, QPoint point, int degrees) {
    constexpr double kRadiansPerDegree = 0.0174532925;
    const double angle = -degrees * kRadiansPerDegree;
    const QPointF arm = point - centre;
    return {Cut(arm.x() * std::cos(angle) - arm.y() * std::sin(angle) + centre.x()),
            Cut(arm.x() * std::sin(angle) + arm.y() * std::cos(angle) + centre.y())};
}

/// The length of (a, b) by three steps of the Moler-Morrison iteration, which can fall just short of a whole
/// length, as the wheels have always been drawn.
double PythagoreanSum(double a, double b) {
    double p = std::max(std::abs(a), std::abs(b));
    double q = std::min(std::abs(a), std::abs(b));
    if (q == 0) {
        return p;
    }
    for (int step = 0; step < 3; ++step) {
        const double t = (q / p) * (q / p);
        const double s = t / (4 + t);
        p += 2 * s * p;
        q *= s;
    }
    return p;
}

struct Wheel {
    QPoint centre;
    /// The outer end of the ray where the first wedge begins.
    QPoint start;
};

Wheel MakeWheel(int preset, const QRect& box, bool round) {
    constexpr int kSmallestRadius = 96;
    const bool offCentre = preset == 39;
    const double across = offCentre ? (round ? 0.75 : 0.78) : (round ? 0.45 : 0.43);
    const double down = offCentre ? 0.6 : across;
    const QPoint centre(Near(box.width() * across + box.left()), Near(box.height() * down + box.top()));
    const QPoint far = offCentre ? centre - box.topLeft() : box.bottomRight() + QPoint(1, 1) - centre;
    const int radius = std::max(kSmallestRadius, Cut(PythagoreanSum(far.x(), far.y()) + 1));
    return {centre, RotatePoint(centre, centre - QPoint(0, radius), offCentre ? 20 : 35)};
}

RowPainter WedgeBands(const GradationPreset& preset, Wheel wheel, const QRect& box) {
    constexpr int kWedges = 360;
    struct Ray {
        double slope;
        Pixel leftOfIt;
        Pixel rightOfIt;
    };
    const std::vector<Pixel> colors = preset.BandColors(kWedges);
    std::vector<Ray> above;
    std::vector<Ray> below;
    for (int degrees = 0; degrees < kWedges; ++degrees) {
        const QPointF arm = RotatePoint(wheel.centre, wheel.start, degrees) - wheel.centre;
        const Pixel after = colors[degrees];
        const Pixel before = colors[(degrees + kWedges - 1) % kWedges];
        if (arm.y() < 0) {
            above.push_back({arm.x() / -arm.y(), after, before});
        } else if (arm.y() > 0) {
            below.push_back({arm.x() / arm.y(), before, after});
        }
    }
    std::ranges::stable_sort(above, {}, &Ray::slope);
    std::ranges::stable_sort(below, {}, &Ray::slope);
    return [above, below, centre = wheel.centre - box.topLeft()](int y, std::span<Pixel> row) {
        const double height = y + 0.5 - centre.y();
        const std::vector<Ray>& rays = height < 0 ? above : below;
        int x = 0;
        for (const Ray& ray : rays) {
            const int crossing = std::max(x, Near(centre.x() + ray.slope * std::abs(height)));
            FillBetween(row, x, crossing, ray.leftOfIt);
            x = crossing;
        }
        FillBetween(row, x, std::ssize(row), rays.back().rightOfIt);
    };
}

RowPainter MakeRowPainter(int number, const GradationPreset& preset, const QRect& box, bool round) {
    const int height = box.height();
    const int diagonals = box.width() + height;
    switch (preset.geometry) {
    case Geometry::Columns: return SlidingBands(preset.BandColors(box.width()), [](int) { return 0; });
    case Geometry::FromBottomLeft:
        return SlidingBands(preset.BandColors(diagonals), [height](int y) { return height - y; });
    case Geometry::FromTopLeft: return SlidingBands(preset.BandColors(diagonals), [](int y) { return y; });
    case Geometry::SteepFromTopLeft: return SlidingBands(preset.BandColors(diagonals), [](int y) { return y / 2; });
    case Geometry::Rings: return RingBands(preset, MakeRings(number, box, round), round);
    case Geometry::Wedges: return WedgeBands(preset, MakeWheel(number, box, round), box);
    case Geometry::Rows: break;
    }
    return [colors = preset.BandColors(height)](int y, std::span<Pixel> row) { std::ranges::fill(row, colors[y]); };
}

Area AreaOf(const QImage& image, const QRect& box, CGradationFill::Shape shape) {
    switch (shape) {
    case CGradationFill::Shape::Ellipse: return EllipseArea(box);
    case CGradationFill::Shape::Outline: return OutlineRegion(image, box.topLeft());
    default: return RectangleArea(box);
    }
}

}  // namespace

QRect CGradationFill::Fill(QImage& image, const QRect& box, int preset, Shape shape) {
    const GradationPreset* found = FindGradationPreset(preset);
    if (found == nullptr || box.isEmpty()) {
        return {};
    }
    const Area area = AreaOf(image, box, shape);
    if (area.empty()) {
        return {};
    }
    const QRect bounds = shape == Shape::Outline ? BoundsOf(area) : box;
    const RowPainter paintRow = MakeRowPainter(preset, *found, bounds, shape == Shape::Ellipse);
    // Taken once, so that the bands below write into one detached copy.
    Pixel* const pixels = RowOf(image, 0);
    const qsizetype stride = image.bytesPerLine() / qsizetype{sizeof(Pixel)};
    const auto paintSpans = [&](std::span<const Span> spans) {
        std::vector<Pixel> row(bounds.width());
        int rowPainted = -1;
        for (Span span : spans) {
            if (span = Clipped(span, image); span.IsEmpty()) {
                continue;
            }
            if (std::exchange(rowPainted, span.y) != span.y) {
                paintRow(span.y - bounds.top(), row);
            }
            std::copy_n(&row[span.left - bounds.left()], span.right - span.left + 1,
                        pixels + span.y * stride + span.left);
        }
    };
    // A large page is painted in bands of whole rows at once; round rings cost a square root per ring and row.
    constexpr std::size_t kSpansPerBand = 256;
    const std::size_t bands = std::clamp<std::size_t>(area.size() / kSpansPerBand, 1,
                                                      std::clamp(std::thread::hardware_concurrency(), 1U, 4U));
    std::vector<std::jthread> workers;
    auto begin = area.begin();
    for (std::size_t band = 1; band <= bands; ++band) {
        auto end = band == bands ? area.end() : area.begin() + static_cast<std::ptrdiff_t>(area.size() * band / bands);
        while (end != area.end() && end != begin && end->y == std::prev(end)->y) {
            ++end;
        }
        if (band == bands) {
            paintSpans({begin, end});
        } else {
            try {
                workers.emplace_back(paintSpans, std::span<const Span>(begin, end));
            } catch (const std::system_error&) {
                // No thread can start: this thread paints the band, the picture is the same.
                paintSpans({begin, end});
            }
        }
        begin = end;
    }
    return bounds;
}

}  // namespace kuralim::paint
