#include "desktop/button_row_fit.h"

#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QWidget>

#include "desktop/look.h"

namespace kuralim::desktop {
namespace {

/// The row of the screen with the longest mode buttons, with its end button beyond a stretch.
class ButtonRowFitTest : public testing::Test {
protected:
    ButtonRowFitTest() {
        for (const char* text : {"消す・復活する", "種類を変える", "ｷｰﾜｰﾄﾞを変える", "入れかえる"}) {
            Add(text);
        }
        row->addStretch();
        Add("終わり");
    }

    void ShowAt(int width) {
        window.resize(width, 60);
        window.show();
        fit.Fit(width);
        row->activate();
    }

    /// A button too narrow for its picture and words would cut them.
    bool WordsAreWhole() const {
        return std::ranges::all_of(buttons, [](const PictureButton* button) {
            const int picture = button->iconSize().width() > 0 ? button->iconSize().width() : 0;
            return button->width() >= button->fontMetrics().horizontalAdvance(button->text()) + picture;
        });
    }

    bool PicturesShow() const {
        return std::ranges::all_of(buttons, [](const PictureButton* button) { return button->iconSize().width() > 0; });
    }

    QWidget window;
    QHBoxLayout* row = new QHBoxLayout(&window);
    ButtonRowFit fit{*row};
    std::vector<PictureButton*> buttons;

private:
    void Add(const char* text) {
        auto* button = new PictureButton(text, "common/ok");
        row->addWidget(button);
        fit.Add(button);
        buttons.push_back(button);
    }
};

TEST_F(ButtonRowFitTest, ANarrowWindowLeavesOutPicturesRatherThanWords) {
    ShowAt(1000);
    EXPECT_TRUE(PicturesShow());
    EXPECT_TRUE(WordsAreWhole());

    ShowAt(560);
    EXPECT_FALSE(PicturesShow());
    EXPECT_TRUE(WordsAreWhole());

    ShowAt(1000);
    EXPECT_TRUE(PicturesShow()) << "they come back with the room";
}

}  // namespace
}  // namespace kuralim::desktop
