#include "client/shell/notes/note_titles.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "kit/note_builder.h"
#include "kit/places.h"

namespace kuralim::client {
namespace {

TEST(NoteTitles, ACopyIsMarkedOnceAndStaysWithinTheLimit) {
    EXPECT_EQ(MarkCopyTitle("作文"), "作文(ｺﾋﾟｰ)");
    EXPECT_EQ(MarkCopyTitle("作文(ｺﾋﾟｰ)"), "作文(ｺﾋﾟｰ)");
    EXPECT_EQ(MarkCopyTitle(Sjis::Repeat('a', 31) + "発表会"), Sjis::Repeat('a', 31) + "(ｺﾋﾟｰ)");
}

TEST(NoteTitles, ClashingTitlesAreNumbered) {
    const Sjis longest = Sjis::Repeat('a', 38);
    const struct {
        Sjis title;
        std::vector<Sjis> taken;
        Sjis expected;
    } cases[] = {
        {"ノート", {"日記"}, "ノート"},
        {"ノート", {"ノート", "ノート(1)"}, "ノート(2)"},
        {"日記", {"日記のつづき"}, "日記(1)"},
        {"日記(3)", {"日記(3)"}, "日記(1)"},
        {"日記(9)", {"日記(9)"}, "日記(9)(1)"},
        {"日記(10)", {"日記(10)"}, "日記(10)(1)"},
        {longest, {longest}, longest.Left(35) + "(1)"},
    };
    for (const auto& [title, taken, expected] : cases) {
        EXPECT_EQ(MakeUniqueTitle(title, taken, CopyTarget::Floppy), expected);
    }
}

TEST(NoteTitles, RetitlingFindsTheHeaderBehindAPrefixAndLeavesNoTail) {
    const kit::ScratchFolder folder;
    const auto prefixed = [](const Sjis& title) {
        Bytes file(NoteHeader::kSize, 0xAA);
        const Bytes note = kit::NoteBuilder(title).Text("本文").Encode();
        file.insert(file.end(), note.begin(), note.end());
        return file;
    };
    const Path note = folder.Put("A.NTD", prefixed(Sjis::Repeat('a', 60)));

    ASSERT_TRUE(RetitleNote(note, MarkCopyTitle));
    EXPECT_EQ(*ReadFile(note), prefixed(Sjis::Repeat('a', 32) + "(ｺﾋﾟｰ)"));
}

}  // namespace
}  // namespace kuralim::client
