#pragma once

#include <gmock/gmock.h>

#include "kit/paint/paint_board.h"
#include "kit/places.h"
#include "kit/qt/dialog_driver.h"
#include "kit/qt/widgets.h"
#include "paint/paint_settings.h"
#include "paint/palettes/color_palette.h"
#include "paint/palettes/tool_palette.h"
#include "pictures/drawing.h"

inline void PrintTo(const QRect& rect, std::ostream* out) {
    *out << rect.width() << "x" << rect.height() << " at " << rect.x() << "," << rect.y();
}

namespace kuralim::paint {

using pictures::Pixel;

inline constexpr Pixel kInk = 0xFF000000;
inline constexpr Pixel kPaper = 0xFFFFFFFF;
inline constexpr Pixel kRed = 0xFFFF0000;
inline constexpr Pixel kBlue = 0xFF0000FF;

/// The smallest rectangle that holds every pixel of that colour.
inline QRect BoundsOfColor(const QImage& image, Pixel color) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            bounds |= image.pixel(x, y) == color ? QRect(x, y, 1, 1) : QRect();
        }
    }
    return bounds;
}

class PaintTest : public testing::Test {
protected:
    explicit PaintTest(const PaintOptions& options = {}) : board(options) {
        board.show();
        canvas.Create();
        canvas.ShowToolPalette();
    }

    /// Changes a setting and starts the tools anew.
    void Set(const Sjis& key, const Sjis& value) {
        ASSERT_TRUE(board.Settings().Set(kSettingsSection, key, value));
        canvas.Create();
        canvas.ShowToolPalette();
    }

    QRect Bounds(Pixel color = kInk) const { return BoundsOfColor(board.drawing, color); }
    void Paint(const QRect& area, Pixel color) {
        pictures::FillRectColor(board.drawing, area, pictures::ToColor(color));
    }

    const kit::TestPc pc;
    kit::PaintBoard board;
    CPaintCanvas& canvas = board.canvas;
    kit::DialogDriver dialogs;
};

}  // namespace kuralim::paint
