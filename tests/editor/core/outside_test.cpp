#include <QMenu>
#include <filesystem>

#include "base/files.h"
#include "editor/core/objects/object_tools.h"
#include "editor_fixture.h"
#include "kit/failing_disk.h"
#include "kit/media.h"

namespace kuralim::editor {
namespace {

class ObjectToolTest : public EditorTest {
protected:
    /// A command that replaces its file by `contents`, and keeps the file's name.
    Sjis ToolThatWrites(ByteView contents) {
        const Path script = server.Put("my tool", "#!/bin/sh\ncat \"$0.out\" > \"$1\"\nbasename \"$1\" > \"$0.arg\"\n");
        std::filesystem::permissions(script.Native(), std::filesystem::perms::owner_all);
        server.Put("my tool.out", contents);
        return script.Text();
    }

    void ConfigureTool(int number, const Sjis& command, const Sjis& extension) {
        Configure(Format("ObjToolName%d", number), "どうぐ");
        Configure(Format("ObjectTool%d", number), command);
        Configure(Format("ObjectToolExt%d", number), extension);
    }
};

TEST_F(ObjectToolTest, AMenuToolMakesAButtonFromItsSample) {
    ConfigureTool(1, "no-such-program", "png");
    ConfigureTool(3, ToolThatWrites(MakePng({9, 9})), "png");
    ASSERT_TRUE(Start());
    const QList<QAction*> tools = app->Commands().Menu(Command::MediaMenu).actions().last(2);
    dialogs.Answer(kCaption, "KRDSMP.PNG", "はい");
    tools[1]->trigger();
    pc.home.Put("KRDSMP.PNG", MakePng({8, 8}));
    dialogs.Answer(kCaption, "no-such-programを開こうとしたら", "はい");
    tools[0]->trigger();
    tools[1]->trigger();

    ASSERT_EQ(ShownText(), "*");
    const CellRecord button = Text().Grid().CellAt({});
    EXPECT_EQ(button.kind, CellKind::Other);
    EXPECT_EQ(*ReadFile(app->Doc().Objects().Files().GetFileName(button)), MakePng({9, 9}));
    EXPECT_EQ(*ReadText(server / "my tool.arg"), "KNZ1101.PNG\n") << "the tool works on the object's own file";
    EXPECT_EQ(app->Doc().Objects().Files().GetFileName(button).Name(), "KNZ1101.PNG");
}

TEST_F(ObjectToolTest, TheChoosersToolTakesOnlyAChangedSample) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(CopyFile(kit::SourceFolder() / "packaging/KRDSMP.WAV", pc.home / "KRDSMP.WAV"));
    EXPECT_FALSE(RunChooserTool(*app, {"true", ".WAV"}));
    const Sjis recorder = ToolThatWrites(kit::MakeWav());
    EXPECT_EQ(*ReadFile(RunChooserTool(*app, {recorder, ".WAV", true}).value()), kit::MakeWav());
    EXPECT_EQ(ShownText(), "");
    EXPECT_EQ(*ReadText(server / "my tool.arg"), "KNN1100.WAV\n");
    EXPECT_TRUE(RunChooserTool(*app, {recorder, ".WAV"}));
    EXPECT_EQ(Text().Grid().CellAt({}).kind, CellKind::Sound);
    EXPECT_EQ(*ReadText(server / "my tool.arg"), "KNW1101.WAV\n");
    EXPECT_THAT(ListFiles(pc.temp.Root(), "KNW*"), testing::SizeIs(1));
}

TEST_F(ObjectToolTest, TheChoosersToolMakesAPictureUnderThePicturesName) {
    ASSERT_TRUE(Start());
    pc.home.Put("KRDSMP.PNG", MakePng({8, 8}));
    EXPECT_TRUE(RunChooserTool(*app, {ToolThatWrites(MakePng({9, 9})), ".PNG"}));
    const CellRecord picture = Text().Grid().CellAt({});
    EXPECT_EQ(picture.kind, CellKind::Picture);
    EXPECT_EQ(*ReadText(server / "my tool.arg"), "KNG1101.PNG\n");
    EXPECT_EQ(*ReadFile(app->Doc().Objects().Files().GetFileName(picture)), MakePng({9, 9}));
    EXPECT_THAT(ListFiles(pc.temp.Root(), "KNG*"), testing::SizeIs(1));
}

TEST_F(ObjectToolTest, ADrawingEditedOutsideIsSaved) {
    const Bytes edited = *ReadFile(kit::SourceFolder() / "packaging/KRDSMP.BMP");
    Configure("BakGrEditer", "ON");
    ConfigureTool(1, ToolThatWrites(edited), "BMP");
    ASSERT_TRUE(Open(kit::NoteBuilder().Drawing(MakePng({9, 9}))));
    Run(Command::Draw);
    EXPECT_EQ(app->Doc().GetMode(), EditMode::Write);
    EXPECT_TRUE(app->Doc().IsModified());
    EXPECT_EQ(ListFiles(pc.temp.Root(), "KNB*").size(), 1u);
    EXPECT_EQ(app->Doc().Drawing().Image().pixel(5, 5), qRgb(255, 255, 255));
}

TEST_F(ObjectToolTest, AConfiguredProgramComesBeforePlayingAndTheLists) {
    Configure("ObjectNum", "1", "Viewer");
    Configure("ObjectExt1", "WAV", "Viewer");
    Configure("Object1", ToolThatWrites(AsBytes("opened")), "Viewer");
    Configure("ExecuteALL", "on", "Viewer");
    Configure("InhibitList", "wav,jpeg", "Viewer");
    ASSERT_TRUE(Start());
    EXPECT_EQ(app->Launcher().OpenObject(server.Put("a; b.WAV", "")), std::nullopt);
    EXPECT_EQ(*ReadText(server / "a; b.WAV"), "opened");
    EXPECT_EQ(app->Launcher().OpenObject(server.Put("a.WAVE", "")), CellKind::Sound);
    dialogs.Answer(kCaption, "InhibitListからJPGを削除", "はい");
    app->Launcher().OpenObject(server.Put("a.JPG", ""));
}

// Unlike the viewer, the editor opens no document while the school has said nothing.
TEST_F(ObjectToolTest, WithoutTheSettingsFileAButtonOpensNothing) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(RemoveFile(pc.home / "KRDESKCL.INI"));
    dialogs.Answer(kCaption, "ExecuteListにPDF", "はい");
    EXPECT_EQ(app->Launcher().OpenObject(server.Put("a.PDF", "%PDF-")), std::nullopt);
}

class FolderExportTest : public EditorTest {
protected:
    /// Keeps the proposed name unless one is given.
    void AnswerNameAndPlace(const QString& name = {}) {
        const QString caption = "このコピーを自分のフォルダに入れよう";
        dialogs.Work(caption, [name](QWidget& box) {
            if (!name.isEmpty()) {
                kit::Enter(box, "ファイル名", name);
            }
            kit::Click(box, "次へ");
        });
        dialogs.Answer(caption, "ここに入れる");
    }

    const Path folder = server.Put("U000012/KRDCUSER.INI", "").Parent() / "MYFOLDER";
};

TEST_F(FolderExportTest, SelectedTextGetsANameThatIsSafe) {
    ASSERT_TRUE(Open(kit::NoteBuilder().Text(" ../a:\nbc表示")));
    dialogs.Answer(kCaption, "ドラッグしてから", "はい");
    Run(Command::PutInMyFolder);
    Run(Command::SelectAll);
    AnswerNameAndPlace();
    Run(Command::PutInMyFolder);
    EXPECT_EQ(ReadText(folder / "ABC表.TXT").ValueOr({}), " ../a:\r\n bc表示");
}

TEST_F(FolderExportTest, ACopyNeverReplacesAFileAndReportsItsFailure) {
    ASSERT_TRUE(Open(kit::NoteBuilder().Picture(MakePng({9, 9}))));
    server.Put("U000012/MYFOLDER/e.png", "mine");
    Run(Command::SelectAll);
    AnswerNameAndPlace("E");
    dialogs.Answer(kCaption, "E0.PNG", "はい");
    Run(Command::PutInMyFolder);
    EXPECT_EQ(*ReadFile(folder / "E0.PNG"), MakePng({9, 9}));

    const kit::FailingDisk full({.within = "MYFOLDER"});
    AnswerNameAndPlace("E");
    dialogs.Answer(kCaption, "を書くことができなかった", "はい");
    Run(Command::PutInMyFolder);
    EXPECT_EQ(ListFiles(folder).size(), 2u);
}

}  // namespace
}  // namespace kuralim::editor
