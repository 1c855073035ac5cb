#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>

#include "base/files.h"
#include "desktop/window_names.h"
#include "editor/core/session/session_loader.h"
#include "editor_fixture.h"
#include "kit/failing_disk.h"
#include "kit/gif_builder.h"

namespace kuralim::editor {
namespace {

/// A screen of the client, which keeps the commands it gets.
class ClientScreen {
public:
    explicit ClientScreen(const QString& caption) {
        m_window.setWindowTitle(caption);
        m_link.emplace(m_window, "", [this](const desktop::WindowCommand& command) {
            m_commands += Format("%d:%d ", command.id, command.value);
        });
    }

    /// All that was posted so far.
    Sjis Commands() {
        desktop::FindWindowByCaption(m_window.windowTitle())->Post(0);
        EXPECT_TRUE(kit::ProcessEventsUntil([&] { return m_commands.EndsWith("0:0 "); }));
        return std::exchange(m_commands, {}).Before("0:0 ").Trimmed();
    }

private:
    QWidget m_window;
    std::optional<desktop::WindowLink> m_link;
    Sjis m_commands;
};

class FinishingTest : public EditorTest {
protected:
    /// Writes a new note that then cannot be copied to the server.
    void LeaveUnsavedNote(const QString& text) {
        ASSERT_TRUE(Start());
        Type(text);
        const kit::FailingDisk offline({.within = server.Root().Utf8()});
        dialogs.Answer(kCaption, "はい").Answer(kCaption, "大切に保管される", "はい");
        Run(Command::End);
        EXPECT_FALSE(app->Frame().isVisible());
    }

    void AwaitAutosave() {
        ASSERT_TRUE(kit::ProcessEventsUntil([&] {
            const Result<PageFile> stored = app->Doc().Store().LoadPageText(0);
            return stored && stored->text == Text().Grid().Text();
        }));
    }

    std::size_t Leftovers() const { return FindLeftovers(pc.temp.Root()).size(); }
};

TEST_F(FinishingTest, AReplyTellsItsScreenWhatTheUserChose) {
    struct Case {
        std::string kind;
        QString screen;
        QStringList clicks;
        Sjis posted;
    };
    for (const Case& reply : std::vector<Case>{
             {"-B", "電子掲示板", {"掲示して終わる"}, "1015:0 1016:0"},
             {"-B", "電子掲示板", {"お礼、ｱﾝｹｰﾄの回答", "送って終わる"}, "1015:0 1016:1"},
             {"-D", "データベース名：草花", {"加えずに終わる"}, "1015:0"},
             {"-M", "電子メール", {}, "1015:0"},
             {"-M", "電子メール", {"やめる"}, ""},
         }) {
        ClientScreen screen(reply.screen);
        ASSERT_TRUE(Start({reply.kind}));
        Type("へんじ");
        dialogs.Work(kCaption, [&](QWidget& box) {
            kit::SaveScreenshot(box, "editor-finish" + QString::fromStdString(reply.kind));
            for (const QString& button : reply.clicks) {
                kit::Click(box, button);
            }
            if (reply.clicks.empty()) {
                kit::PressKey(box, Qt::Key_Escape);
            }
        });
        Run(Command::End);
        EXPECT_EQ(screen.Commands(), reply.posted);
        EXPECT_EQ(RemoveFile(note).Ok(), !reply.posted.empty());
    }
}

TEST_F(FinishingTest, NothingIsSavedOfAnEmptyReplyOrADiscardedNote) {
    ASSERT_TRUE(Start({"-M"}));
    dialogs.Answer(kCaption, "返事として送れません", "はい");
    Run(Command::End);

    ASSERT_TRUE(Start());
    Type("いらない");
    dialogs.Work(kCaption, [](QWidget& box) { kit::Click(box, "はい", Qt::ControlModifier); });
    dialogs.Answer(kCaption, "ディスクに書かずに", "はい");
    Run(Command::End);
    EXPECT_FALSE(app->Frame().isVisible());
    EXPECT_FALSE(Exists(note));
    EXPECT_EQ(Leftovers(), 0u);
}

/// Says "はい" to every box, for a test that cannot know which ones come.
class Agreeing : public QObject {
public:
    Agreeing() { qApp->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (auto* box = qobject_cast<QDialog*>(watched); box && event->type() == QEvent::Show) {
            QTimer::singleShot(0, box, [box] { kit::Click(*box, "はい"); });
        }
        return false;
    }
};

TEST_F(FinishingTest, WhicheverWriteFailsTheOldOrTheNewNoteIsWhole) {
    const Agreeing user;
    bool struck = true;
    for (int step = 0; struck; ++step) {
        ASSERT_TRUE(Open(kit::NoteBuilder().Text("もと").Picture(MakePng({9, 9}))));
        Type("あ");
        {
            const kit::FailingDisk disk({.after = step});
            Run(Command::End);
            struck = disk.Struck();
        }
        ASSERT_EQ(ReadNote(NoteReader(note)).fault, NoteFault::None) << step;
        EXPECT_EQ(ListFiles(server.Root()).size(), 1u) << step;
        if (SavedText() == "あもと*") {
            continue;
        }
        EXPECT_EQ(SavedText(), "もと*") << step;
        if (app->Frame().isVisible()) {
            Run(Command::End);
        } else {
            const Leftover kept = FindLeftovers(pc.temp.Root()).at(0);
            ASSERT_TRUE(MoveFile(kept.NoteFile(), note));
        }
        EXPECT_EQ(SavedText(), "あもと*") << step;
    }
}

TEST_F(FinishingTest, ASaveIsRetriedUntilTheServerIsBack) {
    Configure("RetryTime", "2");
    Configure("RetryWait", "3600");
    ASSERT_TRUE(Start());
    Type("ねばる");
    std::optional<kit::FailingDisk> offline(std::in_place, kit::FailingDisk::Plan{.within = server.Root().Utf8()});
    const auto goOnAt = [&](
                            const QString& text, std::function<void()> before = [] {}) {
        dialogs.Work("", [=](QWidget& box) {
            EXPECT_TRUE(kit::VisibleText(box).contains(text)) << text.toStdString();
            kit::SaveScreenshot(box, "editor-retry-" + text);
            before();
            kit::PressKey(box, Qt::Key_Return);
        });
    };
    dialogs.Answer(kCaption, "はい");
    goOnAt("○回");
    goOnAt("2回", [&] { offline.reset(); });
    goOnAt("おまたせ");
    Run(Command::End);
    EXPECT_EQ(SavedText(), "ねばる");
}

TEST_F(FinishingTest, AMissingPageFileStopsTheSaveAndKeepsTheEditorOpen) {
    ASSERT_TRUE(Open(kit::NoteBuilder().Text("1").NewPage().Text("2"), {"-W"}));
    ASSERT_TRUE(RemoveFile(pc.temp / "KNT1200.TMP"));
    dialogs.Answer(kCaption, "はい").Answer(kCaption, "2ページのワークファイル", "はい");
    Run(Command::End);
    EXPECT_TRUE(app->Frame().isVisible());
    EXPECT_EQ(SavedText(1), "2");
}

// A picture that cannot be decoded takes no room, as in the viewer, whatever its header claims: no text after it leaves
// the page, and finishing asks nothing about text past the page.
TEST_F(FinishingTest, APictureThatCannotBeDecodedHidesNoTextAndCutsNone) {
    Bytes claimsHuge = MakePng({9, 9});
    StoreBe32(&claimsHuge[16], 100000);
    StoreBe32(&claimsHuge[20], 100000);
    const Bytes whole = MakePng({20, 20});
    const kit::GifImage frame{.width = 8, .height = 8, .indices = {0}};
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"a header claiming 100000 x 100000", claimsHuge},
        {"a damaged PNG", Bytes(whole.begin(), whole.begin() + 60)},
        {"an animation over the size limit", kit::BuildGif(3000, 3000, {0xFF0000}, {frame, frame})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Open(kit::NoteBuilder().Text("まえ\n").Picture(c.file).Text("あと")));
        EXPECT_EQ(app->Doc().Objects().ObjectSize(Text().Grid().CellAt({0, 1})), QSize(0, 0));
        EXPECT_EQ(Text().Grid().CellsPastPage(), 0u);
        Finish();
        EXPECT_TRUE(dialogs.IsDone());
        EXPECT_EQ(SavedText(), "まえ\n*あと");
    }
}

TEST_F(FinishingTest, AfterACrashTheNextNewNoteOffersTextAndObjectsBack) {
    ASSERT_TRUE(Open(kit::NoteBuilder().Picture(MakePng({11, 11})).Picture(MakePng({22, 22}))));
    Press(Qt::Key_Delete);
    Type("とちゅう");
    AwaitAutosave();

    note = server / "NOTED02.NTD";
    dialogs.Answer(kCaption, "作りかけのノートを書くところから", "はい");
    ASSERT_TRUE(Start());
    EXPECT_EQ(ShownText(), "とちゅう*");
    EXPECT_EQ(app->Doc().Objects().ObjectSize(Text().Grid().CellAt({4, 0})), QSize(22, 22));
    Finish();
    EXPECT_EQ(SavedText(), "とちゅう*");
    EXPECT_EQ(Leftovers(), 0u);
}

TEST_F(FinishingTest, PagesLostInAPowerCutDoNotKeepTheOthersFromBeingRescued) {
    ASSERT_TRUE(Open(kit::NoteBuilder().NewPage().Text("2").NewPage().Text("3").NewPage().Text("4")));
    Type("だいじ");
    AwaitAutosave();
    pc.temp.Put("KNT1200.TMP", "");
    ASSERT_TRUE(RemoveFile(pc.temp / "KNT1300.TMP"));

    note = server / "NOTED02.NTD";
    dialogs.Work(kCaption, [](QWidget& box) { kit::Click(box, "はい", Qt::ControlModifier); });
    dialogs.Answer(kCaption, "2ページのワークファイル", "はい");
    ASSERT_TRUE(Start());
    EXPECT_EQ(Join({SavedText(0), SavedText(1), SavedText(2), SavedText(3)}, "|"), "だいじ|||4");
}

TEST_F(FinishingTest, ARescueKeepsTextBelowAPageEdgeThatNobodyWasAskedAbout) {
    const Sjis lines = Join(std::vector<Sjis>(40, "ぎょう\n"), "");
    ASSERT_TRUE(Open(kit::NoteBuilder().Text(lines)));
    Type("あ");
    AwaitAutosave();
    note = server / "NOTED02.NTD";
    dialogs.Answer(kCaption, "作りかけのノートを書くところから", "はい");
    ASSERT_TRUE(Start());
    EXPECT_EQ(SavedText(), "あ" + lines) << "taken up by the next new note";
    Finish();
    EXPECT_EQ(SavedText(), "あ" + lines) << "saved again without being edited, so without a question";

    ASSERT_TRUE(Open(kit::NoteBuilder().Text(lines)));
    Type("い");
    app->Suspend();
    app.reset();
    ASSERT_TRUE(SetLeftoverAside(pc.temp.Root()));
    const CMessageCatalog catalog;
    const Messages messages(catalog, pc.temp.Root());
    ASSERT_TRUE(RecoverWorkingCopy(LoadSettings(ParseCommandLine({"-R"})).environment, messages));
    note = FindLeftovers(pc.temp.Root()).at(0).NoteFile();
    EXPECT_EQ(SavedText(), "い" + lines) << "written by the hidden run";
}

TEST_F(FinishingTest, AnUnsavedNoteOutlivesOtherSessionsAndOtherPupils) {
    ClientScreen noteList("ノート");
    LeaveUnsavedNote("はなこの");
    EXPECT_EQ(noteList.Commands(), "");

    LogIn("000013", "佐藤 太郎");
    ASSERT_TRUE(Open(kit::NoteBuilder()));
    Finish();
    note = server / "NOTED02.NTD";
    dialogs.Answer(kCaption, "作りかけ", "やめる");
    LeaveUnsavedNote("たろうの");
    EXPECT_EQ(Leftovers(), 2u);

    dialogs.Answer(kCaption, "作りかけ", "やめる");
    ASSERT_TRUE(Start());
    app->Abandon();
    EXPECT_EQ(Leftovers(), 1u) << "he has declined his own";

    LogIn("000012", "山田 花子");
    dialogs.Answer(kCaption, "作りかけ", "はい");
    ASSERT_TRUE(Start());
    Finish();
    EXPECT_EQ(SavedText(), "はなこの");
    EXPECT_EQ(Leftovers(), 0u);
}

TEST_F(FinishingTest, TheHiddenRunDeletesThePagesOnlyOnceTheNoteIsWritten) {
    ASSERT_TRUE(Start());
    Type("のこり");
    app->Suspend();
    app.reset();
    ASSERT_TRUE(SetLeftoverAside(pc.temp.Root()));

    const Environment environment = LoadSettings(ParseCommandLine({"-R"})).environment;
    const CMessageCatalog catalog;
    const Messages messages(catalog, pc.temp.Root());
    {
        const kit::FailingDisk full;
        dialogs.Answer(kCaption, "一時保存領域にデータが書けません", "はい");
        EXPECT_FALSE(RecoverWorkingCopy(environment, messages));
    }
    EXPECT_TRUE(RecoverWorkingCopy(environment, messages));
    const Leftover leftover = FindLeftovers(pc.temp.Root()).at(0);
    EXPECT_EQ(leftover.kind, LeftoverKind::UnsavedNote);
    EXPECT_TRUE(Exists(leftover.SessionFile()));
    note = leftover.NoteFile();
    EXPECT_EQ(SavedText(), "のこり");
}

}  // namespace
}  // namespace kuralim::editor
