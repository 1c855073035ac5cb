#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <filesystem>

#include "base/files.h"
#include "desktop/clipboard.h"
#include "editor/core/text/clip_format.h"
#include "editor/core/text/jump_links.h"
#include "editor_fixture.h"

namespace kuralim::editor {
namespace {

using LinksTest = EditorTest;
using ClipboardTest = EditorTest;

FlowText TextOf(const Sjis& text) {
    FlowText flow;
    flow.Insert(0, TextToClipCells(text, {}));
    return flow;
}

TEST(JumpLinks, ListsHoldSixtyEntriesAndFreedMessagesAreReused) {
    FlowText text = TextOf(Sjis::Repeat('a', 61));
    for (std::size_t i = 0; i < 60; ++i) {
        ASSERT_EQ(SetSelectionLink(text, {i, i + 1}, {0, Format("http://%d", i), Format("m%d", i)}),
                  LinkResult::Linked);
    }
    const auto attempt = [&](const JumpLink& link) {
        FlowText copy = text;
        return SetSelectionLink(copy, {60, 61}, link);
    };
    EXPECT_EQ(attempt({1, {}, "new"}), LinkResult::TooManyMessages);
    EXPECT_EQ(attempt({0, "http://new", {}}), LinkResult::TooManyTargets);
    EXPECT_EQ(attempt({0, "http://7", "m9"}), LinkResult::Linked);

    RemoveSelectionLink(text, {4, 5});
    EXPECT_EQ(SetSelectionLink(text, {60, 61}, {1, {}, "new"}), LinkResult::Linked);
    EXPECT_EQ(text.cells[60].message, 5);
    EXPECT_EQ(GetSelectionLink(text, {59, 61}), (JumpLink{1, "http://59", "m59"}));
}

TEST(JumpLinks, Tips) {
    const std::tuple<JumpLink, bool, Sjis> cases[] = {
        {{3, {}, "見てね"}, false, "3ページへ"},
        {{3, {}, "見てね"}, true, "見てね"},
        {{3, {}, "　"}, true, {}},
        {{0, "http://a/", {}}, true, "http://a/にジャンプ"},
        {{0, "NOTE:C0012003.* -J1", {}}, true, "情報 12.3の2ページへ"},
        {{0, "NOTE:C0312000.*", {}}, true, "情報 312の1ページへ"},
    };
    for (const auto& [link, reading, tip] : cases) {
        FlowText text = TextOf("a");
        SetSelectionLink(text, {0, 1}, link);
        EXPECT_EQ(LinkTip(text, text.cells[0], reading), tip);
    }
}

TEST_F(LinksTest, ClicksWhileReadingFollowWhatCanBeFollowed) {
    ASSERT_TRUE(Open(
        kit::NoteBuilder().Link(5, "な").Link("NOTE:C0012000.*", "じ").Link("gopher:x", "ほ").Link(2, "つ").NewPage()));
    Run(Command::Read);
    dialogs.Answer(kCaption, "データベースの中に", "はい").Answer(kCaption, "では、ジャンプできません", "はい");
    for (int column = 0; column < 4; ++column) {
        EXPECT_EQ(app->Doc().GetCurrentPage(), 0);
        QTest::mouseClick(&app->View(), Qt::LeftButton, {}, Text().Grid().CellOrigin({column, 0}) + QPoint(4, 4));
    }
    EXPECT_EQ(app->Doc().GetCurrentPage(), 1);
}

TEST_F(LinksTest, AMovieThatTheDesktopCannotPlayEitherIsReported) {
    // A PC without a program for the film: the desktop's opener starts, then gives up.
    const kit::ScratchFolder tools;
    const Path opener = tools.Put("xdg-open", "#!/bin/sh\nexit 3\n");
    std::filesystem::permissions(opener.Native(), std::filesystem::perms::owner_all);
    const kit::ScopedVariable path{"PATH", tools.Root().Utf8()};
    ASSERT_TRUE(Open(kit::NoteBuilder().Attachment("MPG", ToBytes("no film inside"))));
    Run(Command::Read);
    dialogs.Answer(kCaption, "現在のマシンでは実行することができません。", "はい");
    QTest::mouseClick(&app->View(), Qt::LeftButton, {}, Text().Grid().CellOrigin({0, 0}) + QPoint(4, 4));
    EXPECT_TRUE(kit::ProcessEventsUntil([&] { return dialogs.IsDone(); }));
}

TEST_F(LinksTest, AQuoteInAnAddressStaysInTheTarget) {
    ASSERT_TRUE(Open(kit::NoteBuilder().Text("ab")));
    Run(Command::SelectAll);
    dialogs.Work("どこへジャンプする？", [](QWidget& box) {
        kit::Choose(box, "ジャンプの種類", "ホームページへジャンプ");
        kit::Enter(box, "アドレス", "http://a/\"b");
        kit::Click(box, "次へ");
    });
    Run(Command::AttachJump);
    Text().Caret().Select({{1, 0}, {2, 0}});
    Run(Command::RemoveJump);
    Finish();
    const PageText saved = DecodePageText(SavedNote().pages.at(0));
    EXPECT_EQ(SavedText(), "ab");
    EXPECT_EQ(saved.targets, std::vector<Sjis>{"http://a/%22b"});
    EXPECT_EQ(saved.paragraphs.at(0).cells.at(1).link, 0);
}

TEST(ClipFormat, HasItsFixedLayoutAndRefusesWhatIsUnsound) {
    FlowText clip = TextOf("ab\rc");
    EXPECT_EQ(PlainTextOf(clip), "ab\r\nc");
    EXPECT_EQ(AsChars(Slice(BuildClipboardData(clip), 60600)), std::string_view("\2\0\0\0\0\0"
                                                                                "0000000000\0",
                                                                                17));

    SetSelectionLink(clip, {0, 1}, {0, "http://a", "m"});
    const Bytes data = BuildClipboardData(clip);
    EXPECT_EQ(ParseClipboardData(data), clip);
    const std::pair<std::size_t, std::uint8_t> damages[] = {
        {4, 0x1B}, {8, 16}, {9, 10}, {10, 101}, {11, 2}, {60603, 0x7F}, {60606, '9'}, {60606, '-'}, {60614, '9'},
    };
    for (const auto& [offset, byte] : damages) {
        Bytes damaged = data;
        damaged[offset] = byte;
        EXPECT_EQ(ParseClipboardData(damaged), std::nullopt) << offset;
    }
    EXPECT_EQ(ParseClipboardData(Slice(data, 0, data.size() - 2)), std::nullopt);
}

TEST_F(ClipboardTest, APasteThatFailsChangesNothing) {
    kit::NoteBuilder note;
    note.Link("http://one", "a").Picture(MakePng({20, 20})).NewPage();
    for (int target = 0; target < 60; ++target) {
        note.Link(Format("http://%d", target), "b");
    }
    ASSERT_TRUE(Open(note.NewPage().Link("HTTP://ONE", "c")));
    Run(Command::SelectAll);
    Run(Command::Copy);
    Run(Command::NextPage);
    dialogs.Answer(kCaption, "もう入りません", "はい");
    Run(Command::Paste);
    EXPECT_FALSE(app->Doc().IsModified());

    Run(Command::NextPage);
    Run(Command::Paste);
    EXPECT_EQ(Text().Grid().Text().targets.size(), 1u);
    ASSERT_TRUE(RemoveFile(pc.temp / "KCL1100.PNG"));
    Run(Command::SelectAll);
    dialogs.Answer(kCaption, "コピーに失敗", "はい");
    Run(Command::Paste);
    EXPECT_EQ(ShownText(), "a*c");
}

TEST_F(ClipboardTest, ACutKeepsTheRowsBeyondThePageThatItCannotCopy) {
    ASSERT_TRUE(Open(kit::NoteBuilder().Text(Join(std::vector<Sjis>(40, "gyou"), "\r\n"))));
    const Sjis before = ShownText();
    Run(Command::SelectAll);
    Run(Command::Cut);
    const Sjis after = ShownText();
    EXPECT_FALSE(after.empty());
    EXPECT_TRUE(before.EndsWith(after));
    // Back in front, it would push the rest past the page's edge again.
    dialogs.Answer(kCaption, "もう入りません", "はい");
    Run(Command::Paste);
    EXPECT_EQ(ShownText(), after);
}

TEST_F(ClipboardTest, AKeptClipServesWhileTheClipboardHoldsItsPlainText) {
    FlowText clip = TextOf("a");
    clip.cells[0].colour = 9;
    pc.temp.Put("clipboard/text", "a");
    pc.temp.Put("clipboard/styled", BuildClipboardData(clip));
    ASSERT_TRUE(Start());
    for (const char* text : {"a", "b"}) {
        QGuiApplication::clipboard()->setText(text);
        Run(Command::Paste);
    }
    EXPECT_EQ(ShownText(), "ab");
    EXPECT_EQ(Text().Grid().CellAt({}).colour, 9);
}

TEST_F(ClipboardTest, TextAndPicturesOfOtherProgramsArePasted) {
    ASSERT_TRUE(Open(kit::NoteBuilder().Coloured(9, "あ")));
    Text().Caret().SetCaret({1, 0});
    desktop::PutOnClipboard({.text = "い\t\r\nう", .styledText = Bytes(100, 1)});
    Run(Command::Paste);
    EXPECT_EQ(Text().Grid().CellAt({0, 1}).colour, 9);

    QImage picture(640, 240, QImage::Format_RGB32);
    picture.fill(Qt::green);
    desktop::PutOnClipboard({.picture = picture});
    Run(Command::Paste);
    EXPECT_EQ(ShownText(), "あい\nう*");
    EXPECT_EQ(app->Doc().Objects().ObjectSize(Text().Grid().CellAt({1, 1})), QSize(320, 120));
    Run(Command::Undo);
    EXPECT_EQ(ShownText(), "あい\nう");
}

}  // namespace
}  // namespace kuralim::editor
