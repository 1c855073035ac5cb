#include <gtest/gtest.h>

#include <QImage>

#include "editor/core/window/bars.h"
#include "pictures/qt_text.h"

namespace kuralim::editor {
namespace {

/// The dark runs along the middle of the bar, from the left.
std::vector<int> InkRuns(const QImage& bar) {
    std::vector<int> runs;
    bool inInk = false;
    for (int x = 0; x < bar.width(); ++x) {
        const bool ink = qGray(bar.pixel(x, bar.height() / 2)) < 140;
        if (ink && !inInk) {
            runs.push_back(x);
        }
        inInk = ink;
    }
    return runs;
}

TEST(TitleBar, ATitleAsLongAsANoteHoldsShowsWholeBesideThePageIndicator) {
    // 63 bytes; each square leaves a gap before the next.
    const Sjis title = Sjis::Repeat('-', 31).Replaced("-", "■") + "I";
    const std::size_t pageRuns = [] {
        CTitleBar bar(nullptr);
        bar.SetPage(1, 1);
        bar.resize(300, bar.sizeHint().height());
        return InkRuns(bar.grab().toImage()).size();
    }();
    // Those of the two windowed sizes, of full screen at 640 x 480, and a narrower one that must squeeze.
    for (const int width : {616, 778, 624, 420}) {
        CTitleBar bar(nullptr);
        bar.SetTitle(title);
        bar.SetPage(1, 1);
        bar.resize(width, bar.sizeHint().height());
        const QImage shown = bar.grab().toImage();
        const std::vector<int> runs = InkRuns(shown);
        ASSERT_GE(runs.size(), 32u) << width;
        EXPECT_GT(runs[0], 6) << width << ": the first square is cut";
        EXPECT_EQ(runs.size(), 32 + pageRuns) << width << ": squares are missing or the indicator covers them";
    }
}

}  // namespace
}  // namespace kuralim::editor
