#include "base/files.h"
#include "editor/core/store/page_arrangement.h"
#include "editor_fixture.h"
#include "kit/failing_disk.h"
#include "kit/media.h"

namespace kuralim::editor {
namespace {

/// Page n begins with its letter, which links to page `links[n]`, and holds a picture n + 10 pixels wide.
kit::NoteBuilder Book(const std::vector<int>& links, char letter = 'A') {
    kit::NoteBuilder book("ほん");
    for (int page = 0; page < std::ssize(links); ++page) {
        (page == 0 ? book : book.NewPage()).Link(links[page], Sjis() + letter++).Picture(MakePng({page + 10, 10}));
    }
    return book;
}

class PagesTest : public EditorTest {
protected:
    /// Each stored page's first letter and its link; "-" for an empty page.
    Sjis Outline() {
        std::vector<Sjis> pages;
        for (int page = 0; page < app->Doc().PageCount(); ++page) {
            const Cells cells = app->Doc().Store().LoadPageText(page)->text.cells;
            pages.push_back(cells.empty() ? Sjis("-") : Format("%c%d", cells[0].text[0], cells[0].link));
        }
        return Join(pages, " ");
    }

    std::map<Sjis, Bytes> StoredFiles() {
        std::map<Sjis, Bytes> files;
        for (const Path& file : ListEditorFiles(pc.temp.Root())) {
            files[file.Name()] = *ReadFile(file);
        }
        return files;
    }

    void AddNote(const QString& title) {
        dialogs.Work("どのノート・メールを加える？", [title](QWidget& box) {
            kit::ClickItem(box, "題名", title);
            kit::Click(box, "決めた");
        });
        dialogs.Answer(kCaption, "このページの後に", "はい");
    }
};

TEST_F(PagesTest, LinksAutomaticJumpsAndObjectsFollowAMovedPage) {
    Configure("PageThumbnailDsp", "OFF");
    kit::NoteBuilder book = Book({2, 2, 4, 5, 3});
    book.Model().pages[0].autoSeconds = 5;
    book.Model().pages[0].autoPage = 3;
    ASSERT_TRUE(Open(book));
    Run(Command::NextPage);
    dialogs.Work("このページを何ページにする？", [](QWidget& box) {
        kit::Enter(box, "ページ", "4");
        kit::Click(box, "次へ");
    });
    Run(Command::PageOrder);
    EXPECT_EQ(Outline(), "A4 C3 D5 B4 E2");
    EXPECT_EQ(ShownText(), "C*");

    Finish();
    EXPECT_EQ(SavedNote().pages.at(0).autoPage, 2);
    EXPECT_EQ(*DecodePageText(SavedNote().pages.at(3)).objects.at(0).file.Read(), MakePng({11, 10}));
}

TEST_F(PagesTest, PagesAreMadeCopiedAndDiscarded) {
    ASSERT_TRUE(Open(Book({2, 1})));
    kit::Click(app->Frame(), "新しいページ");
    EXPECT_EQ(Outline(), "A3 - B1");
    Run(Command::NextPage);
    dialogs.Answer(kCaption, "このページの前に", "はい").Answer(kCaption, "4ページの内容をコピー", "はい");
    kit::Click(app->Frame(), "新しいページ", Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(Outline(), "A4 - B1 B1");
    EXPECT_EQ(app->Doc().Objects().ObjectSize(Text().Grid().CellAt({1, 0})), QSize(11, 10));

    Run(Command::NextPage);
    for (const char* expected : {"A0 - B1", "A0 -", "A0", "-"}) {
        dialogs.Answer(kCaption, "このページをすてます", "はい");
        Run(Command::DiscardPage);
        EXPECT_EQ(Outline(), expected);
        EXPECT_EQ(app->Doc().GetCurrentPage(), app->Doc().PageCount() - 1);
    }
    EXPECT_EQ(app->Doc().Store().ListAllPageFiles().size(), 1u);
    EXPECT_EQ(app->Doc().Store().ReadHeaderTemp()->header.PageCount(), 1);
}

TEST_F(PagesTest, AFailureAtAnyStepLeavesEveryFileAsItWas) {
    ASSERT_TRUE(Open(Book({3, 1, 2}).Music(kit::MakeWav())));
    const auto before = StoredFiles();
    for (int step = 0;; ++step) {
        PageArrangement pages(app->Doc().Store(), 3);
        const kit::FailingDisk disk({.after = step, .onlyOnce = true, .within = "KN"});
        if (pages.InsertCopy(0, 2)) {
            EXPECT_GT(step, 10);
            break;
        }
        ASSERT_EQ(StoredFiles(), before) << "step " << step;
    }
    app->Doc().PagesArranged(4, 0);
    EXPECT_EQ(Outline(), "C3 A4 B2 C3");

    const kit::FailingDisk full;
    dialogs.Answer(kCaption, "コピーに失敗", "はい");
    Run(Command::NewPage);
    EXPECT_EQ(Outline(), "C3 A4 B2 C3");
}

TEST_F(PagesTest, HiddenTargetsAndRemovedMusicReachTheSavedNote) {
    Configure("JumpMessage", "ON");
    ASSERT_TRUE(Open(Book({1}).Music(kit::MakeWav())));
    Run(Command::HideJumpTargets);
    Run(Command::BackgroundMusic);
    EXPECT_TRUE(app->Doc().IsModified());
    Finish();
    const Note saved = SavedNote();
    EXPECT_TRUE(saved.header.HidesJumpTargets());
    EXPECT_FALSE(saved.pages.at(0).music.has_value());
}

TEST_F(PagesTest, ANoteIsAddedWholeOrNotAtAll) {
    kit::NoteBuilder other = Book({3, 1, 2}, 'X').Field(NoteField::Title, "ほか");
    other.Model().pages[0].autoSeconds = 5;
    other.Model().pages[0].autoPage = 3;
    other.Save(server / "NOTED02.NTD");
    const Bytes cut = other.Field(NoteField::Title, "きれた").Encode();
    server.Put("NOTED03.NTD", Slice(cut, 0, cut.size() - 40));
    Book(std::vector(98, 1), '!').Field(NoteField::Title, "ながい").Save(server / "NOTED04.NTD");
    ASSERT_TRUE(Open(Book({2, 1})));

    const auto before = StoredFiles();
    for (const auto& [title, message] : {std::pair("きれた", "こわれている"), std::pair("ながい", "９９ページ")}) {
        AddNote(title);
        dialogs.Answer(kCaption, message, "はい");
        Run(Command::AddNote);
        EXPECT_EQ(StoredFiles(), before);
        EXPECT_FALSE(app->Doc().IsModified());
    }
    AddNote("ほか");
    Run(Command::AddNote);
    EXPECT_EQ(Outline(), "A5 X4 Y2 Z3 B1");
    EXPECT_EQ(app->Doc().Store().LoadPageText(1)->values.autoPage, 4);
}

TEST_F(PagesTest, CtrlWithAPageButtonSetsItUpExceptWhileReading) {
    ASSERT_TRUE(Open(Book({1, 1})));
    dialogs.Work("次ページボタン", [](QWidget& box) {
        kit::Click(box, "［次ページボタン］をかくす。");
        kit::Click(box, "決めた");
    });
    kit::Click(app->Frame(), "次ページへ", Qt::ControlModifier);
    EXPECT_TRUE(app->Doc().Values().hideNext);
    kit::Click(app->Frame(), "次ページへ");
    Run(Command::Read);
    kit::Click(app->Frame(), "前ページへ", Qt::ControlModifier);
    EXPECT_EQ(app->Doc().GetCurrentPage(), 0);
    EXPECT_FALSE(app->Commands().IsEnabled(Command::NextPage));
}

}  // namespace
}  // namespace kuralim::editor
