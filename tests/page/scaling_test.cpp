#include "page/scaling.h"

#include <gtest/gtest.h>

#include "formats/note/note.h"

namespace kuralim::page {
namespace {

// A click lands on what is drawn under it: every pixel of a page unit's scaled place leads back to that unit, also
// the first and last of a picture at any zoom that a window of its own size gives.
TEST(Scaling, EveryPixelOfAPlaceLeadsBackToIt) {
    for (const double zoom : {1.0, 1.1, 1.25, 1.5, 1.6, 1.75, 2.0, 2.5, 1 / 1.5}) {
        SCOPED_TRACE(zoom);
        int misses = 0;
        for (int unit = 0; unit < kPageWidth; ++unit) {
            const QRect place = Scaled(QRect(unit, unit, 1, 1), zoom);
            for (const QPoint pixel : {place.topLeft(), place.bottomRight()}) {
                misses += !place.isEmpty() && PagePointAt(pixel, zoom) != QPoint(unit, unit) ? 1 : 0;
            }
            // A pixel that no unit fills alone belongs to the unit that reaches it.
            const QPoint back = PagePointAt(Scaled(QPoint(unit, unit), zoom), zoom);
            misses += Scaled(QRect(back, QSize(1, 1)), zoom).contains(Scaled(QPoint(unit, unit), zoom)) ? 0 : 1;
        }
        EXPECT_EQ(misses, 0);
    }
}

}  // namespace
}  // namespace kuralim::page
