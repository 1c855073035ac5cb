#include "desktop/entry_field.h"

#include <gtest/gtest.h>

#include "kit/qt/widgets.h"

namespace kuralim::desktop {
namespace {

TEST(EntryField, DropsWhatCannotBeStoredAndCountsBytes) {
    EntryField field("題名", 7);
    kit::Type(field, "a😀発é表");
    EXPECT_EQ(field.Value(), "a発表");

    field.setCursorPosition(1);
    kit::Type(field, "b会です");
    EXPECT_EQ(field.Value(), "ab発表");
    EXPECT_EQ(field.cursorPosition(), 2);
}

TEST(EntryField, GivesUntouchedTextBackByteForByte) {
    const Sjis withATwinCode = Sjis::FromBytes("\xED\x40");
    EntryField field("名前");
    field.SetValue(withATwinCode);
    EXPECT_EQ(field.Value().Raw(), withATwinCode.Raw());
}

}  // namespace
}  // namespace kuralim::desktop
