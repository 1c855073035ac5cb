#include <QEventLoop>
#include <QTimer>

#include <random>

#include "base/files.h"
#include "editor/core/store/note_export.h"
#include "editor/core/store/note_import.h"
#include "editor_fixture.h"
#include "every_block.h"
#include "pictures/bmp.h"
#include "pictures/picture.h"

namespace kuralim::editor {
namespace {

using NoteFileTest = EditorTest;

TEST_F(NoteFileTest, SavingChangesOnlyIdentityAndTime) {
    const kit::NoteBuilder original = EveryKindOfBlock(MakePng({30, 20}, qRgb(220, 240, 255)));
    dialogs.Answer(kCaption, "はり付けることはできませんでした", "はい");
    ASSERT_TRUE(Open(original, {"-W"}));
    ASSERT_TRUE(kit::ProcessEventsUntil([&] { return dialogs.IsDone(); }));
    kit::SaveScreenshot(app->Frame(), "editor-every-block");
    Run(Command::NextPage);
    Run(Command::NextPage);
    Finish();

    const Bytes before = original.Encode();
    const Bytes after = *ReadFile(note);
    EXPECT_TRUE(std::ranges::equal(Slice(before, NoteHeader::kSize), Slice(after, NoteHeader::kSize)));
    const NoteHeader header(after);
    EXPECT_EQ(header.Author(), "山田 花子");
    EXPECT_EQ(header.Title(), "ぜんぶ");
    EXPECT_EQ(header.WrittenAt().year, SystemClock().LocalNow().year);
    EXPECT_TRUE(ListEditorFiles(pc.temp.Root()).empty());
}

TEST_F(NoteFileTest, KeepAuthorModeKeepsPrefixAuthorAndTime) {
    kit::NoteBuilder original;
    original.Field(NoteField::Author, "佐藤 太郎").Text("もと").Model().prefix = Bytes(256, 'p');
    ASSERT_TRUE(Open(original, {"-U"}));
    Type("あ");
    Finish();
    EXPECT_EQ(SavedText(), "あもと");
    EXPECT_TRUE(std::ranges::equal(*ReadFile(note, 512), Slice(original.Encode(), 0, 512)));

    note = server / "NOTED02.NTD";
    Configure("UserChange", "OFF");
    ASSERT_TRUE(Start());
    Finish();
    EXPECT_EQ(SavedNote().header.Author(), "山田 花子");
}

TEST_F(NoteFileTest, OnlyAnEditedPageIsCutAtItsEdgeAndOnlyWhenThePupilAgrees) {
    const Sjis lines = Join(std::vector<Sjis>(40, "ぎょう\n"), "");
    ASSERT_TRUE(Open(kit::NoteBuilder().Text(lines).NewPage().Text(lines)));
    Type("あ");
    Run(Command::NextPage);
    constexpr char kCut[] = "1ページの、ページからはみ出した文は、ノートに入りません。";
    dialogs.Answer(kCaption, "書くのを終わります", "はい").Answer(kCaption, kCut, "やめる");
    kit::Click(app->Frame(), "終わり");
    EXPECT_TRUE(dialogs.IsDone());
    EXPECT_TRUE(app->Frame().isVisible());
    EXPECT_EQ(SavedText(0), lines) << "nothing is written while the pupil goes back";

    dialogs.Answer(kCaption, "書くのを終わります", "はい").Answer(kCaption, kCut, "はい");
    kit::Click(app->Frame(), "終わり");
    EXPECT_TRUE(dialogs.IsDone());
    EXPECT_EQ(SavedText(0).Lines().size(), 25u);
    EXPECT_EQ(SavedText(1), lines);

    // What fits again after the pupil makes room is saved whole, without a question; blank rows below are no loss.
    const Sjis fitting = Join(std::vector<Sjis>(20, "ぎょう\n"), "") + Join(std::vector<Sjis>(20, "\n"), "");
    ASSERT_TRUE(Open(kit::NoteBuilder().Text(lines + "おわり")));
    Text().Caret().Select({{0, 0}, {0, 20}});
    Press(Qt::Key_Delete);
    Finish();
    EXPECT_TRUE(dialogs.IsDone());
    EXPECT_EQ(SavedText(0), Join(std::vector<Sjis>(20, "ぎょう\n"), "") + "おわり");
    ASSERT_TRUE(Open(kit::NoteBuilder().Text(fitting)));
    Type("あ");
    Finish();
    EXPECT_TRUE(dialogs.IsDone());
}

TEST_F(NoteFileTest, BitmapsBecomePngAndABlankDrawingIsLeftOut) {
    const Bytes bitmap = pictures::EncodeBmp(pictures::DecodePicture(MakePng({20, 20})).picture.dib);
    for (const bool compress : {true, false}) {
        Configure("ImageCompression", compress ? Sjis("ON") : Sjis("OFF"));
        ASSERT_TRUE(Open(kit::NoteBuilder()
                             .Drawing(bitmap)
                             .Picture(bitmap, 9, 9)
                             .NewPage()
                             .Drawing(MakePng({20, 20}, qRgb(255, 255, 255))),
                         {"-W"}));
        Finish();
        const Note saved = SavedNote();
        const auto format = compress ? pictures::PictureFormat::Png : pictures::PictureFormat::Bmp;
        const NoteObject picture = DecodePageText(saved.pages[0]).objects.at(0);
        EXPECT_EQ(picture.type, "BMP");
        EXPECT_EQ(pictures::RecognisePicture(*picture.file.Read()), format);
        EXPECT_EQ(pictures::RecognisePicture(*saved.pages[0].background->drawing.Read()), format);
        EXPECT_TRUE(saved.pages[1].background->drawing.empty());
    }
}

TEST_F(NoteFileTest, AnObjectsTypeCannotLeaveTheTemporaryFolder) {
    NoteObject hostile = NoteObject::Make(ObjectKind::Other, "DOC", NotePayload::FromBytes(ToBytes("data")));
    hostile.type = "/.\\";
    const Path bystander = pc.temp.Put("KNOW.TXT", "not the editor's");
    ASSERT_TRUE(Open(kit::NoteBuilder().Object(hostile)));
    EXPECT_EQ(app->Doc().Objects().Files().GetFileName(Text().Grid().CellAt({})).Name(), "KNZ1101.___");
    Finish();
    EXPECT_TRUE(Exists(bystander));
}

TEST_F(NoteFileTest, ACutOffNoteOffersItsWholePages) {
    Bytes bytes = kit::NoteBuilder().Text("1").NewPage().Text("2").NewPage().Picture(MakePng({9, 9})).Encode();
    bytes.resize(bytes.size() - 30);
    server.Put(note.Leaf(), bytes);
    dialogs.Answer(kCaption, "終わりまでノートを読み込めませんでした", "やめる");
    EXPECT_FALSE(Start({"-N1"}));
    EXPECT_TRUE(ListEditorFiles(pc.temp.Root()).empty());

    dialogs.Answer(kCaption, "こわれていないところまで", "はい");
    ASSERT_TRUE(Start({"-N1"}));
    Finish();
    EXPECT_EQ(SavedNote().pages.size(), 2u);
    EXPECT_EQ(SavedText(1), "2");
}

TEST_F(NoteFileTest, APageNumberedBeyondTheNoteLeavesNothingForALaterPage) {
    // Pages in file order 1, 5, 2; then 1, 3 and a cut-off 2, of which only page 1 is whole.
    const Bytes drawn = kit::NoteBuilder()
                            .Text("1")
                            .NewPage()
                            .Drawing(MakePng({4, 4}))
                            .Music(kit::MakeWav())
                            .Text("5")
                            .NewPage()
                            .Text("2")
                            .Encode();
    const auto numbered = [](Bytes bytes, std::string_view digits) {
        std::size_t at = 0;
        for (const char digit : digits) {
            at = AsChars(bytes).find("PAGE", at + 1);
            bytes[at + 5] = static_cast<std::uint8_t>(digit);
        }
        return bytes;
    };
    Bytes outOfOrder = numbered(drawn, "152");
    outOfOrder[240] = 2;  // the page count, which the last page read matches
    Bytes cutOff = numbered(drawn, "132");
    cutOff.resize(cutOff.size() - 8);
    ASSERT_TRUE(Start());
    const PageFiles& store = app->Doc().Store();
    for (const auto& [bytes, pages] : {std::pair(outOfOrder, 2), std::pair(cutOff, 1)}) {
        store.DeleteSessionTempFiles(false);
        const LoadResult read = ReadNoteFile(server.Put("ORDER.NTD", bytes), store, {});
        ASSERT_EQ(read.front.header.PageCount(), pages);
        for (const PageFiles::Entry& entry : store.ListAllPageFiles()) {
            EXPECT_LT(entry.page, pages) << entry.path;
        }
    }
}

TEST_F(NoteFileTest, ClosingDuringAnOpeningQuestionAsksWhetherToEndWithoutDoingAnything) {
    Bytes bytes = kit::NoteBuilder().Text("1").NewPage().Text("2").Encode();
    bytes.resize(bytes.size() - 10);
    server.Put(note.Leaf(), bytes);
    for (const bool ends : {false, true}) {
        dialogs.Work(kCaption, [&](QWidget& question) {
            EXPECT_EQ(app->Frame().close(), ends);
            if (!ends) {
                kit::Click(question, "はい");
            }
        });
        dialogs.Answer(kCaption, "なにもしないで", ends ? "はい" : "やめる");
        EXPECT_EQ(Start({"-N1"}), !ends);
    }
    EXPECT_TRUE(ListEditorFiles(pc.temp.Root()).empty());
    // Later windows and tests still get their own event loops.
    QEventLoop later;
    QTimer::singleShot(0, &later, [&later] { later.exit(1); });
    EXPECT_EQ(later.exec(), 1);
}

TEST_F(NoteFileTest, ANoteThatCannotBeReadEndsTheSessionWithItsReason) {
    const auto withPageCount = [](int count) {
        Bytes bytes = kit::NoteBuilder().NewPage().Encode();
        bytes[240] = static_cast<std::uint8_t>(count);
        return bytes;
    };
    dialogs.Answer(kCaption, "読み出しと書き込みの", "はい");
    EXPECT_FALSE(Start({"-N1"}));
    for (const auto& [bytes, message] :
         {std::pair(Bytes(600, 'x'), "データの読み取りに失敗"), std::pair(withPageCount(3), "2／3までしか"),
          std::pair(withPageCount(100), "９９ページより多く")}) {
        server.Put(note.Leaf(), bytes);
        dialogs.Answer(kCaption, message, "はい");
        EXPECT_FALSE(Start({"-N1"})) << message;
        EXPECT_TRUE(app->Tell().LastFileError().Contains("NOTED01.NTD"));
    }
}

// The administrator reads the detail in a narrow box: a refusal that names the file says it once.
TEST_F(NoteFileTest, TheAdministratorsDetailNamesTheFileOnce) {
    ASSERT_TRUE(Open(kit::NoteBuilder().Text("あ")));
    const Sjis system = Sjis::FromUtf8(Status::Error(EIO).Message());
    const std::pair<Status, Sjis> cases[] = {
        {Status::Error(EIO), Format("( %s ) %s", note, system)},
        {Status::Error(ELOOP, note.Utf8() + " はシンボリックリンクを通るので開きません。"),
         note.Text() + " はシンボリックリンクを通るので開きません。"},
    };
    for (const auto& [failure, detail] : cases) {
        app->Tell().ReportFileError(note, failure);
        EXPECT_EQ(app->Tell().LastFileError(), detail);
    }
    Finish();
}

TEST_F(NoteFileTest, WhateverOfAMangledNoteIsAcceptedCanBeShownAndSaved) {
    kit::NoteBuilder builder;
    builder.Drawing(MakePng({4, 4})).Heading("見出し").Link(2, "へ", "おして").Link("FTP://x", "と");
    const Bytes whole = builder.Picture(MakePng({9, 9}), 20, 20).NewPage(WritingMode::Manuscript).Text("たて").Encode();
    ASSERT_TRUE(Start());
    const PageFiles& store = app->Doc().Store();
    std::mt19937 random(3);
    int accepted = 0;
    for (int round = 0; round < 150; ++round) {
        Bytes mangled = whole;
        for (int change = 0; change < 3; ++change) {
            mangled[NoteHeader::kSize + random() % (whole.size() - NoteHeader::kSize)] = random();
        }
        store.DeleteSessionTempFiles(false);
        const LoadResult read = ReadNoteFile(server.Put("MANGLED.NTD", mangled), store, {});
        if (read.error == LoadError::None || read.IsDamaged()) {
            ++accepted;
            app->Doc().Open(read.front);
            app->View().repaint();
            ASSERT_EQ(WriteNoteFile(store, {}, read.front, {}, note, PageEdges::Cut).fault, ExportResult::Fault::None)
                << round;
            ASSERT_EQ(ReadNote(NoteReader(note)).fault, NoteFault::None) << round;
        }
    }
    EXPECT_GT(accepted, 50);
}

TEST_F(NoteFileTest, AReplyQuotesOrTakesTheNoteThatTheViewerShowed) {
    const Path post = kit::NoteBuilder().Coloured(9, "しつもん\n\n").Picture(MakePng({9, 9})).Save(server / "POST.NTD");
    const Profile handOver(pc.temp / "SRT1000.TMP");
    ASSERT_TRUE(handOver.Set("Re", "File", post.Text()));
    ASSERT_TRUE(Start({"-B", "-C"}, "へんじ"));
    EXPECT_TRUE(ShownText().StartsWith(">しつもん\n>\n"));
    EXPECT_EQ(Text().Grid().CellAt({1, 0}).colour, 0);
    EXPECT_EQ(app->Doc().GetHeader().Title(), "へんじ");

    EXPECT_FALSE(Start({"-B", "-O"}));
    ASSERT_TRUE(handOver.Set("Re", "Seek", "256"));
    ASSERT_TRUE(Start({"-B", "-O"}));
    EXPECT_EQ(ShownText(), "しつもん\n\n*");
}

}  // namespace
}  // namespace kuralim::editor
