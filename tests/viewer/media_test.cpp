#include <filesystem>
#include <set>

#include "base/files.h"
#include "base/format.h"
#include "kit/failing_disk.h"
#include "kit/gif_builder.h"
#include "kit/media.h"
#include "viewer_fixture.h"

namespace kuralim::viewer {
namespace {

using kit::NoteBuilder;
using State = desktop::CVideoBarDlg::State;

/// Stands in an xdg-open that copies the file it is given, and fails for a CSV file.
class Attachments : public ViewerTest {
protected:
    Attachments() {
        const Path script =
            tools.Put("xdg-open", "#!/bin/sh\ncase \"$1\" in *.CSV) exit 3;; esac\n/bin/cp \"$1\" \"$0.got\"\n");
        std::filesystem::permissions(script.Native(), std::filesystem::perms::owner_all);
    }

    void ClickAttachment(const Sjis& type, const Sjis& contents) {
        NoteObject object = NoteObject::Make(ObjectKind::Other, {}, NotePayload::FromBytes(ToBytes(contents.View())));
        object.type = type;
        Show(NoteBuilder().Object(object));
        ClickHotspot();
    }

    bool WasOpened(const Sjis& contents) {
        return kit::ProcessEventsUntil([&] { return ReadText(tools / "xdg-open.got").ValueOr({}) == contents; });
    }

    const kit::ScratchFolder tools;
    const kit::ScopedVariable path{"PATH", tools.Root().Utf8()};
};

TEST_F(Attachments, OpenWithoutSettingsByTheListOrByAProgram) {
    ClickAttachment("txt", "no settings");
    EXPECT_TRUE(WasOpened("no settings"));

    Configure("[Viewer]\nExecuteList=HTML\nObjectNum=1\nObjectExt1=SH\nObject1=xdg-open\n");
    ClickAttachment("HTM", "listed");
    EXPECT_TRUE(WasOpened("listed"));
    ClickAttachment("SH", "#!/bin/sh");
    EXPECT_TRUE(WasOpened("#!/bin/sh"));
}

TEST_F(Attachments, AreRefusedWithoutLeavingAFile) {
    Configure("[Viewer]\nExecuteALL=ON\nInhibitList=PDF\n");
    const std::pair<Sjis, Sjis> cases[] = {
        {"pdf", "a"}, {"TXT", "#!/bin/sh\n"}, {"EXE", "MZ"}, {"/..", "a"}, {"   ", "a"},
    };
    for (const auto& [type, contents] : cases) {
        dialogs.Answer(kBox, "表示しませんでした", "はい");
        ClickAttachment(type, contents);
        EXPECT_TRUE(ListFiles(pc.temp.Root(), "KV*").empty()) << type;
    }
    EXPECT_FALSE(Exists(tools / "xdg-open.got"));

    dialogs.Answer(kBox, "関連付け", "はい");
    ClickAttachment("CSV", "a,b");
    EXPECT_TRUE(kit::ProcessEventsUntil([&] { return dialogs.IsDone(); }));
}

TEST_F(Attachments, NeverWriteThroughALinkAndReportAFullDisk) {
    Show(NoteBuilder().Attachment("TXT", ToBytes("new")));
    const Path victim = tools.Put("victim", "old");
    ASSERT_TRUE(MakeLink(pc.temp / "KVW0101.TXT", victim));
    ClickHotspot();
    EXPECT_TRUE(WasOpened("new"));
    EXPECT_EQ(*ReadText(victim), "old");

    const kit::FailingDisk disk({.after = 1, .within = "KVW"});
    dialogs.Answer(kBox, "一時保存領域が不足しています", "はい");
    ClickHotspot();
    EXPECT_FALSE(Exists(pc.temp / "KVW0101.TXT"));
}

TEST_F(Attachments, CanBeSavedInsteadAndAskBeforeOverwriting) {
    Configure(Sjis("[Viewer]\nObjectSave=on\n[Config]\nNoteDataPath=") + notes.Root().Text());
    dialogs.Answer(kBox, "保存する").Answer(kBox, "UserIDがありません", "はい");
    ClickAttachment("DOC", "first");

    pc.temp.Put("LOGIN.DAT", "[Config]\nUserID=7\n");
    ASSERT_TRUE(MakeFolder(notes / "U7"));
    dialogs.Answer(kBox, "保存する").Answer(kBox, "保存しました", "はい");
    ClickAttachment("DOC", "first");
    dialogs.Answer(kBox, "保存する").Answer(kBox, "上書きしますか？", "いいえ");
    ClickAttachment("DOC", "second");
    EXPECT_EQ(*ReadText(notes / "U7/MYFOLDER/KVW0101.DOC"), "first");
}

TEST_F(Attachments, StopThePicturesMovingWhenOpened) {
    Show(NoteBuilder().Picture(BlinkingGif()).Attachment("TXT", ToBytes("a")));
    const auto colour = [&] { return View().Page().image.pixelColor(4, 4); };
    for (const QColor shown : {Qt::blue, Qt::red}) {
        ASSERT_TRUE(kit::ProcessEventsUntil([&] { return colour() == shown; }));
    }
    ClickHotspot();
    EXPECT_TRUE(WasOpened("a"));
    EXPECT_TRUE(StandsStill(colour));
}

using Videos = ViewerTest;

TEST_F(Videos, StartByThemselvesAreCutAtTheEdgeAndGoWithThePage) {
    NoteBuilder note;
    note.Text("あ").Video("AVI", kit::MakeAvi(600, 16, 12), 200, 500, NoteObject::kAutoStart).Sound(kit::MakeWav());
    Show(note.NewPage().Video("AVI", ToBytes("no video"), 50, 50));
    auto& panel = kit::Control<desktop::CVideoBarDlg>(*frame, "ビデオ");
    EXPECT_EQ(panel.geometry(), QRect(16, 0, 200, kPageHeight));
    EXPECT_TRUE(kit::ProcessEventsUntil([&] { return panel.GetState() == State::Playing; }));
    ClickHotspot();
    EXPECT_EQ(panel.GetState(), State::Stopped);

    dialogs.Answer(kBox, "画面にはり付けることはできませんでした", "はい");
    kit::Click(*frame, "次のページへ");
    EXPECT_EQ(kit::FindControl(*frame, "ビデオ"), nullptr);
    frame.reset();
    EXPECT_TRUE(ListFiles(pc.temp.Root(), "KV*").empty());
}

using PageFiles = ViewerTest;

TEST_F(PageFiles, TEMPHoldsOnlyTheFilesOfThePageOnScreen) {
    constexpr int kPages = 10;
    NoteBuilder note;
    for (int page = 0; page < kPages; ++page) {
        if (page != 0) {
            note.NewPage();
        }
        note.Text(Sjis::Number(page + 1)).Sound(kit::MakeWav()).Music(kit::MakeWav(), 127);
    }
    Show(note);
    const auto files = [&] {
        std::set<Sjis> names;
        for (const FileInfo& file : ListFiles(pc.temp.Root(), "KV*")) {
            names.insert(file.path.Name());
        }
        return names;
    };
    for (int page = 0; page < kPages; ++page) {
        ASSERT_EQ(View().CurrentPage(), page);
        ClickHotspot();
        const std::set<Sjis> expected{Format("KVM%04X.WAV", page + 1), Format("KVW%04X.WAV", (page + 1) * 256 + 1)};
        ASSERT_TRUE(kit::ProcessEventsUntil([&] { return files() == expected; })) << "page " << page + 1;
        View().Execute(Command::NextPage);
    }
}

}  // namespace
}  // namespace kuralim::viewer
