#include "pictures/transforms.h"

#include <QRect>
#include <algorithm>

namespace kuralim::pictures {
namespace {

constexpr int kQuarterTurnBits = 3;
constexpr int kFlipBits = 12;

/// Makes a picture whose pixel (x, y) is the source's pixel number `columns[x] + rows[y]`.
Dib Gather(const Dib& source, const std::vector<int>& columns, const std::vector<int>& rows) {
    Dib result = source.CreateLike({static_cast<int>(columns.size()), static_cast<int>(rows.size())});
    if (result.IsEmpty()) {
        return result;
    }
    const auto copy = [&](const auto* from, auto* to) {
        for (const int row : rows) {
            for (const int column : columns) {
                *to++ = from[row + column];
            }
        }
    };
    if (source.IsIndexed()) {
        copy(source.Indices().data(), result.Indices().data());
    } else {
        copy(source.Pixels().data(), result.Pixels().data());
    }
    return result;
}

std::vector<int> Forwards(int count, int step) {
    std::vector<int> offsets(count);
    for (int i = 0; i < count; ++i) {
        offsets[i] = i * step;
    }
    return offsets;
}

std::vector<int> Backwards(int count, int step) {
    std::vector<int> offsets = Forwards(count, step);
    std::reverse(offsets.begin(), offsets.end());
    return offsets;
}

/// Which of `from` positions each of `to` positions takes.
std::vector<int> Resample(int from, int to) {
    constexpr double kBias = 0.4;
    const double ratio = static_cast<double>(from) / to;
    std::vector<int> positions(to);
    double position = 0;
    for (int& taken : positions) {
        taken = std::min(from - 1, static_cast<int>(position + kBias));
        position += ratio;
    }
    return positions;
}

}  // namespace

Dib StretchDibCopy(const Dib& dib, QSize size) {
    if (dib.IsEmpty() || size.isEmpty() || ExceedsLimit(size, kMaxPictureBytes)) {
        return {};
    }
    // Rows are counted from the bottom, as bitmap files store them.
    std::vector<int> rows = Resample(dib.Height(), size.height());
    std::reverse(rows.begin(), rows.end());
    for (int& row : rows) {
        row = (dib.Height() - 1 - row) * dib.Width();
    }
    return Gather(dib, Resample(dib.Width(), size.width()), rows);
}

Dib RotateDib(const Dib& dib, Turn kind) {
    const int width = dib.Width();
    const int height = dib.Height();
    switch (kind) {
    case Turn::Anticlockwise: return Gather(dib, Forwards(height, width), Backwards(width, 1));
    case Turn::Clockwise: return Gather(dib, Backwards(height, width), Forwards(width, 1));
    case Turn::UpsideDown: return Gather(dib, Forwards(width, 1), Backwards(height, width));
    case Turn::Mirror: return Gather(dib, Backwards(width, 1), Forwards(height, width));
    case Turn::Half:
    case Turn::BothFlips: return Gather(dib, Backwards(width, 1), Backwards(height, width));
    default: return {};
    }
}

Dib TransformDib(Dib dib, Turn code) {
    for (const int bits : {kQuarterTurnBits, kFlipBits}) {
        if (const int kind = static_cast<int>(code) & bits; kind != 0) {
            dib = RotateDib(dib, static_cast<Turn>(kind));
        }
    }
    return dib;
}

Dib To24BitDib(const Dib& dib, Transparency transparency, Color backColor, const Dib& background, QPoint offset) {
    Dib result = Dib::Create(dib.Size(), 24);
    const QRect backgroundArea(-offset, background.Size());
    const bool keyed = IsColor(transparency.key);
    const Pixel key = ToPixel(transparency.key);
    for (int y = 0; y < result.Height(); ++y) {
        Pixel* row = result.PixelRow(y);
        dib.ReadRow(y, row);
        for (int x = 0; x < result.Width(); ++x) {
            const Pixel pixel = keyed && row[x] == key ? 0 : row[x];
            if (pixel < kOpaque) {
                const bool covered = !background.IsEmpty() && backgroundArea.contains(x, y);
                row[x] =
                    Blend(pixel, covered ? background.ReadPixel(x + offset.x(), y + offset.y()) : ToPixel(backColor));
            }
        }
    }
    return result;
}

}  // namespace kuralim::pictures
