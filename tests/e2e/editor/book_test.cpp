#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "base/files.h"
#include "base/format.h"
#include "formats/note/page_text.h"
#include "formats/note/reader.h"
#include "kit/media.h"
#include "kit/note_builder.h"
#include "kit/places.h"
#include "kit/qt/sample_pictures.h"
#include "kit/qt/virtual_desktop.h"
#include "kit/waiting.h"
#include "pictures/qt_text.h"

namespace kuralim {
namespace {

const QString kPage = "ページ";
const QString kQuestion = "確認（かくにん）";
const QString kIntoMyFolder = "このコピーを自分のフォルダに入れよう";

class EditorBook : public testing::Test {
protected:
    EditorBook() {
        home.Put("KRDESKCL.INI", Format("[Config]\r\nNoteDataPath=%s\r\n[Viewer]\r\nExecuteList=PDF\r\n[Editer]\r\n"
                                        "ObjectLibPath=%s\r\nObjToolM=%s\r\nObjExtM=WAV\r\n",
                                        server.Root(), server.Root(), PutScript("record", "echo more >> \"$1\"")));
        home.Put("KRDSMP.WAV", kit::MakeWav());
        PutScript("xdg-open", "echo \"$1\" >> \"$0.log\"");
        temp.Put("LOGIN.DAT", Format("[Config]\r\nUserID=000012\r\nUserName=山田 花子\r\nClasID=30105\r\nMail=%s\r\n",
                                     server / "MAIL"));
        server.Put("U000012/KRDCUSER.INI", "");
    }

    Path PutScript(const Path& name, const Sjis& line) const {
        const Path script = home.Put(name, "#!/bin/sh\n" + line + "\n");
        std::filesystem::permissions(script.Native(), std::filesystem::perms::owner_all);
        return script;
    }

    kit::DesktopWindow Open(const kit::NoteBuilder& content) {
        program.emplace(desktop.Start("KRWRITE", {"-N1", ToQtPath(content.Save(note))},
                                      {{"KURALIM_HOME", ToQtPath(home.Root())},
                                       {"TEMP", ToQtPath(temp.Root())},
                                       {"PATH", ToQtPath(home.Root()) + ":" + qEnvironmentVariable("PATH")}}));
        return Editor().WaitForText("[1ページ").WaitUntilActive();
    }

    kit::DesktopWindow Editor() { return desktop.Window("rivorar"); }

    void Finish() {
        Editor().Click("終わり");
        desktop.Window(kQuestion).WaitForText("書くのを終わります").Click("はい");
        EXPECT_EQ(program->WaitForExit(), 0);
    }

    void PutIntoMyFolder(const QString& name, const QString& shot = {}) {
        Editor().Click("フォルダ").Click(kIntoMyFolder);
        desktop.Window(kIntoMyFolder).Enter("ファイル名", name).Click("次へ");
        auto place = desktop.Window(kIntoMyFolder).WaitForText("ここに入れる");
        if (!shot.isEmpty()) {
            place.Screenshot(shot);
        }
        place.Click("ここに入れる");
    }

    PageText Saved(int number) const { return DecodePageText(NoteReader(note).ReadPage(number).page); }
    CellRecord FirstCell(int number) const { return Saved(number).paragraphs.at(0).cells.at(0); }

    kit::ScratchFolder home;
    kit::ScratchFolder temp;
    kit::ScratchFolder server;
    const Path note = server / "NOTED01.NTD";
    const Path myFolder = server / "U000012/MYFOLDER";
    kit::VirtualDesktop desktop;
    std::optional<kit::DesktopProgram> program;
};

TEST_F(EditorBook, ALinkFollowsItsPageToTheFront) {
    kit::NoteBuilder book("ほん");
    book.Text("まとめへ").NewPage().Heading("いらない").NewPage(WritingMode::Vertical).Text("まとめ");
    auto editor = Open(book.Picture(kit::ArtworkPng("mascot/happy", 200)));
    editor.Press("ctrl+a").Click("ジャンプ").Click("ジャンプボタンをつけよう");
    desktop.Window("どこへジャンプする？").Enter(kPage, "3").Enter("ジャンプメッセージ", "見てね").Click("次へ");
    editor.WaitUntilActive().ClickAt(kPage, {30, 8}).Drag(kPage, {20, 8}, {22, 8});
    desktop.Screenshot("book-tip");

    editor.Click("次ページへ", "ctrl");
    desktop.Window("次ページボタン").Click("自動でジャンプ").Enter("秒", "60").Enter(kPage, "3").Click("決めた");
    editor.Click("その他").Click("ページのならびかえ");
    auto list = desktop.Window("ページのならびかえ");
    list.Click("2ページ")
        .Screenshot("book-page-list")
        .Drag(kPage, {450, 50}, {20, 50})
        .Click("3ページ")
        .Press("Delete");
    desktop.Window(kQuestion).WaitForText("「３ページ」をすてます").Click("はい");
    list.Click("2ページ").Click("次へ");
    editor.WaitForText("[2ページ").Click("前ページへ", "ctrl");
    desktop.Window("前ページボタン").Screenshot("book-previous-button").Click("やめる");
    editor.Click("読もう").ClickAt(kPage, {8, 8}).WaitForText("[1ページ");
    Finish();

    EXPECT_EQ(NoteReader(note).Header().PageCount(), 2);
    EXPECT_EQ(Saved(1).objects.size(), 1u);
    EXPECT_EQ(FirstCell(2).link, 1);
    EXPECT_EQ(Saved(2).messages, std::vector<Sjis>{"見てね"});
    EXPECT_EQ(NoteReader(note).ReadPage(2).page.autoPage, 1);

    desktop.Start("KRBROWS", {ToQtPath(note)},
                  {{"KURALIM_HOME", ToQtPath(home.Root())}, {"TEMP", ToQtPath(temp.Root())}});
    desktop.Window("ノートを読もう")
        .WaitForText("[1ページ/2]")
        .Click("次のページへ")
        .WaitForText("[2ページ/2]")
        .ClickAt(kPage, {12, 8})
        .WaitForText("[1ページ/2]")
        .Screenshot("book-link-in-viewer");
}

TEST_F(EditorBook, ACopyOutlivesTheEditor) {
    const Bytes picture = kit::ArtworkPng("mascot/happy", 100);
    Open(kit::NoteBuilder()
             .Heading("見出し")
             .Coloured(9, "赤")
             .Link("http://localhost/", "先", "おして")
             .Picture(picture))
        .Press("ctrl+a ctrl+c");
    const PageText copied = Saved(1);
    Finish();

    Open(kit::NoteBuilder("べつ")).Press("ctrl+v").Screenshot("book-pasted");
    Finish();
    EXPECT_EQ(Saved(1).paragraphs, copied.paragraphs);
    EXPECT_EQ(Saved(1).targets, copied.targets);
    EXPECT_EQ(Saved(1).messages, copied.messages);
    EXPECT_EQ(*Saved(1).objects.at(0).file.Read(), picture);
}

TEST_F(EditorBook, APageCopiedInTheViewerIsPastedAfterTheViewerHasEnded) {
    kit::NoteBuilder("よむ").Heading("あさがお").Text("つるがのびた").Save(server / "READ.NTD");
    kit::DesktopProgram viewer =
        desktop.Start("KRBROWS", {ToQtPath(server / "READ.NTD")},
                      {{"KURALIM_HOME", ToQtPath(home.Root())}, {"TEMP", ToQtPath(temp.Root())}});
    desktop.Window("ノートを読もう").WaitForText("[1ページ/1]").Click("クリップボードにコピー").Click("終わり");
    ASSERT_EQ(viewer.WaitForExit(), 0);

    Open(kit::NoteBuilder("べつ")).Press("ctrl+v").Screenshot("book-pasted-from-viewer");
    Finish();
    Sjis pasted;
    for (const auto& paragraph : Saved(1).paragraphs) {
        for (const CellRecord& cell : paragraph.cells) {
            cell.kind == CellKind::RowEnd ? pasted += "/" : pasted.AppendCode(cell.Code());
        }
    }
    EXPECT_TRUE(pasted.StartsWith("あさがお/つるがのびた")) << pasted.Utf8();
}

TEST_F(EditorBook, AWholeMailIsAddedAndACutOffOneIsNot) {
    kit::NoteBuilder mail("おたより");
    mail.Link(3, "1").NewPage().Text("2").NewPage().Link(1, "3のページ").Save(server / "MAIL/MAIL0001.NTD");
    const Bytes cut = mail.Field(NoteField::Title, "きれた").Encode();
    server.Put("MAIL/MAIL0002.NTD", Slice(cut, 0, cut.size() - 10));
    auto editor = Open(kit::NoteBuilder().Text("A").NewPage().Link(3, "B").NewPage());
    editor.Click("次ページへ");
    for (const QString title : {"おたより", "きれた"}) {
        editor.Click("その他").Click("他のノート・メールを加える");
        desktop.Window("どのノート・メールを加える？").Click("メール").Click(title).Click("決めた");
        desktop.Window(kQuestion).WaitForText("このページの後に").Click("はい", "ctrl");
        desktop.Window(kQuestion).WaitForText("前に").Click("はい");
    }
    desktop.Window(kQuestion).WaitForText("こわれている").Screenshot("book-cut-off").Click("はい");
    editor.WaitForText("[2ページ/6]").Screenshot("book-added");
    Finish();
    EXPECT_EQ(NoteReader(note).Header().PageCount(), 6);
    EXPECT_EQ(FirstCell(2).link, 4);
    EXPECT_EQ(FirstCell(4).link, 2);
    EXPECT_EQ(FirstCell(5).link, 6);
}

TEST_F(EditorBook, OnlyAnAllowedButtonOpensAndAToolRecordsASound) {
    auto editor =
        Open(kit::NoteBuilder().Attachment("PDF", ToBytes("%PDF-")).Text("\n").Attachment("DOC", ToBytes("x")));
    editor.Click("読もう").ClickAt(kPage, {10, 10}).ClickAt(kPage, {10, 55});
    desktop.Window(kQuestion).WaitForText("ExecuteListにDOC").Screenshot("book-refused").Click("はい");
    EXPECT_TRUE(kit::WaitUntil([&] { return ReadText(home / "xdg-open.log").ValueOr({}).EndsWith(".PDF\n"); }));

    editor.Click("文を書こう").Click("マルチメディア").Click("音ボタンを入れよう");
    desktop.Window("どれを音ボタンにする？").Click("OBJ").WaitUntilClosed();
    Finish();
    EXPECT_EQ(FirstCell(1).kind, CellKind::Sound);
}

TEST_F(EditorBook, TextAndAPartOfTheDrawingGoIntoMyFolder) {
    auto editor = Open(kit::NoteBuilder().Text("あさがお"));
    editor.Press("ctrl+a");
    PutIntoMyFolder("MEMO");
    PutIntoMyFolder("MEMO", "book-folder-place");
    EXPECT_TRUE(kit::WaitUntil([&] { return ReadText(myFolder / "MEMO0.TXT").ValueOr({}) == "あさがお"; }));
    EXPECT_TRUE(IsFile(myFolder / "MEMO.TXT"));

    editor.Click("絵をかこう").Drag(kPage, {200, 100}, {280, 160});
    desktop.Window("道具").DoubleClick("せんたく");
    desktop.Window("選びかたはどれにする？").Click("すきなかたち");
    editor.DragThrough(kPage, {{190, 80}, {300, 170}, {190, 170}}).Press("ctrl+Right ctrl+Down");
    PutIntoMyFolder("LINE");
    ASSERT_TRUE(kit::WaitUntil([&] { return IsFile(myFolder / "LINE.PNG"); }));
    const QImage outline(ToQtPath(myFolder / "LINE.PNG"));
    EXPECT_EQ(outline.pixelColor(outline.rect().bottomRight() - QPoint(5, 5)).alpha(), 0);

    editor.Click("道具をえらぼう").Click("色パレットを動かそう").Click("右下に");
    desktop.Window("道具").Click("スタンプ");
    desktop.Window("どの絵*").Click("自分*").Click("LINE.PNG").Click("決めた");
    editor.ClickAt(kPage, {160, 25}).Screenshot("book-stamped");
    Finish();
    const Bytes saved = *NoteReader(note).ReadPage(1).page.background->drawing.Read();
    const QImage drawing = QImage::fromData(saved.data(), static_cast<int>(saved.size()));
    EXPECT_LT(drawing.pixelColor(248, 133).value(), 128) << "the line shows through the stamp's empty half";
}

}  // namespace
}  // namespace kuralim
