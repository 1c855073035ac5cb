#pragma once

#include <gmock/gmock.h>

#include "kit/client/school_pc.h"
#include "kit/note_builder.h"
#include "kit/qt/dialog_driver.h"
#include "kit/qt/widgets.h"

namespace kuralim::client {

inline constexpr char kConfirm[] = "確認(かくにん)";

/// The screens in-process, against the real server.
class ScreenTest : public testing::Test, protected kit::SchoolPc {
protected:
    /// For a box that goes away by itself.
    void ExpectNotice(const QString& text) { dialogs.Answer(kConfirm, text, {}); }

    void ExpectStory(const QString& caption) {
        dialogs.Work(caption, [](QWidget& story) {
            kit::PressKey(story, Qt::Key_Escape);
            EXPECT_TRUE(story.isVisible());
            dynamic_cast<QDialog&>(story).accept();
        });
    }

    kit::DialogDriver dialogs;
};

}  // namespace kuralim::client
