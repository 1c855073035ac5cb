#include <gtest/gtest.h>

#include "choosers/colour_buttons.h"

namespace kuralim::choosers {
namespace {

TEST(GradationButton, ShowsItsSampleAtItsOwnSizeFromTheTopLeftCorner) {
    std::vector<QSize> filled;
    // Stripes one pixel wide, which any scaling would blur.
    CGradationButton button("グラデーション1", [&](QImage& sample, int preset) {
        filled.push_back(sample.size());
        for (int y = 0; y < sample.height(); ++y) {
            for (int x = 0; x < sample.width(); ++x) {
                sample.setPixel(x, y, (x + preset) % 2 != 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
            }
        }
    });
    button.resize(30, 20);
    EXPECT_EQ(button.grab().toImage().pixel(10, 10), qRgb(255, 255, 255)) << "white before the first sample";

    button.DrawSample(1);
    EXPECT_EQ(filled.back(), QSize(30, 20));
    const QImage shown = button.grab().toImage();
    int wrong = 0;
    for (int y = 1; y < 19; ++y) {
        for (int x = 1; x < 29; ++x) {
            wrong += shown.pixel(x, y) != (x % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255)) ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0);

    button.resize(50, 30);
    button.grab();
    EXPECT_EQ(filled.back(), QSize(50, 30)) << "a new size gets a sample of its own";
}

}  // namespace
}  // namespace kuralim::choosers
