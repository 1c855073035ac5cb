#include <QMenu>

#include "base/files.h"
#include "editor_fixture.h"

namespace kuralim::editor {
namespace {

TEST(CommandLine, TakesSwitchesThenThePathThenTheTitle) {
    const CommandLine reply = ParseCommandLine({"-w", "/N0", "-J", "-D", "/b", "-o", "/srv/a b.ntd", "Re:", "-M"});
    EXPECT_TRUE(reply.startChanged && reply.startImeOpen && !reply.existingNote);
    EXPECT_EQ(reply.replyKind, ReplyKind::Board);
    EXPECT_EQ(reply.replySource, ReplySource::Original);
    EXPECT_EQ(reply.notePath, "/srv/a b.ntd");
    EXPECT_EQ(reply.title, "Re: -M");

    EXPECT_EQ(ParseCommandLine({"-C", "-N1", "A.NTD"}).replySource, ReplySource::None);
    EXPECT_TRUE(ParseCommandLine({"-U", "A.NTD"}).keepAuthor);
    EXPECT_TRUE(ParseCommandLine({"-UX", "A.NTD"}).notePath.empty());
    EXPECT_TRUE(ParseCommandLine({"-J", "-"}).notePath.empty());
    const Sjis fits = Sjis::Repeat('x', 61);
    EXPECT_EQ(ParseCommandLine({"A.NTD", (fits + "あ").Utf8()}).title, fits);
}

TEST(Wording, FollowsSchoolAndGrade) {
    EXPECT_EQ(ChooseWordingLevel(1, "20105"), WordingLevel::Hiragana);
    EXPECT_EQ(ChooseWordingLevel(257, "30105"), WordingLevel::Elementary);
    EXPECT_EQ(ChooseWordingLevel(0, "10105"), WordingLevel::Elementary);
    EXPECT_EQ(ChooseWordingLevel(2, "10105"), WordingLevel::Adult);

    CMessageCatalog catalog;
    catalog.SetLevel(3);
    EXPECT_EQ(catalog.GetText(MessageId::ChooseFont), "フォントをえらぼう");
    catalog.SetLevel(2);
    EXPECT_EQ(catalog.GetText(MessageId::ChooseFont), "フォントを選ぼう");
    EXPECT_EQ(catalog.GetText(MessageId{23}), "");
}

using StartTest = EditorTest;

TEST_F(StartTest, NeedsANoteFolderAndAUser) {
    const auto failure = [&](const std::string& option) {
        return LoadSettings(ParseCommandLine({option, note.Utf8()})).failure;
    };
    ASSERT_TRUE(RemoveFile(pc.temp / "LOGIN.DAT"));
    EXPECT_EQ(failure("-N0"), MessageId::NoUserId);
    EXPECT_EQ(failure("-U"), std::nullopt);

    const Environment byHand = LoadSettings({}).environment;
    EXPECT_EQ(byHand.identity.userId, "999999");
    EXPECT_TRUE(byHand.paths.NotePath.SameAs(pc.home / "TEST.NTD"));

    Configure("NoteDataPath", "", "Config");
    EXPECT_EQ(failure("-U"), MessageId::NoNoteDataPath);
}

TEST_F(StartTest, ReadsSettingsWithinTheirLimitsAndForgetsThePreviousUser) {
    Configure("WordUndoCount", "5");
    Configure("DefaultFontSize3", "5");
    Configure("Point1", "30", "Font");
    const Profile own(pc.temp.Put("KRWRITE.INI", "[KRDESKEDIT]\r\nUserID=000099\r\nnBrushSize=9\r\n"));

    const Environment environment = LoadSettings(ParseCommandLine({(server / "new.ntd").Utf8()})).environment;
    EXPECT_EQ(environment.paths.NotePath, server / "NEW.NTD");
    EXPECT_EQ(environment.desk.AtStart().editer.wordUndoCount, 10);
    EXPECT_EQ(environment.settings.DefaultFontLevel, 0);
    EXPECT_EQ(environment.fonts[1].points, 30);
    EXPECT_EQ(own.Get("KRDESKEDIT", "UserID"), "000012");
    EXPECT_EQ(own.Get("KRDESKEDIT", "nBrushSize"), "");
}

TEST_F(StartTest, OffersOnlyWhatTheSchoolAllows) {
    for (const Sjis& key : {Sjis("InlineImage"), Sjis("InlineSound"), Sjis("BackgroundMusic"), Sjis("NoteMerge")}) {
        Configure(key, "off");
    }
    Configure("School", "2", "System");
    ASSERT_TRUE(Start());

    EXPECT_EQ(kit::FindControl(app->Frame(), "マルチメディア"), nullptr);
    const auto items = [&](Command opener) {
        QStringList texts;
        for (const QAction* action : app->Commands().Menu(opener).actions()) {
            if (action->isVisible() && !action->isSeparator()) {
                texts << action->text();
            }
        }
        return texts.join('|');
    };
    EXPECT_EQ(items(Command::OtherMenu),
              "ノートの題名を変えよう|バックの色|バックに絵・写真を入れよう|文字の標準色|ページの並びかえ|縦書き");
    EXPECT_EQ(items(Command::FolderMenu), "このコピーを自分のフォルダに入れよう|自分のフォルダを整理しよう");
    EXPECT_EQ(items(Command::SizeMenu), "ふつう|少し大きい|大きい|すごく大きい");
}

TEST_F(StartTest, EveryButtonMenuItemAndKeyCommandIsBound) {
    // A school that offers everything, so that no command is hidden.
    Configure("JumpMessage", "ON");
    Configure("Kigou", "★☆");
    Configure("ObjectLibPath", server.Root().Text());
    ASSERT_TRUE(Start());
    CommandSet& commands = app->Commands();
    // An unbound command can never be enabled, so it would sit greyed out in its menu for good.
    for (int each = 0; each <= static_cast<int>(Command::ColourPaletteLowerLeft); ++each) {
        const auto command = static_cast<Command>(each);
        if (command == Command::ToolPaletteMenu || command == Command::ColourPaletteMenu) {
            continue;  // Submenus, which Qt opens by itself.
        }
        commands.SetEnabled(command, true);
        EXPECT_TRUE(commands.IsEnabled(command)) << CommandText(command, WordingLevel::Adult).toStdString();
    }
}

TEST_F(StartTest, ViewStartOpensForReadingAndEndsOnlyFromAnEditingMode) {
    Configure("ViewStart", "ON");
    ASSERT_TRUE(Open(kit::NoteBuilder().Text("いち").NewPage().Text("に")));
    Type("x");
    Press(Qt::Key_Right, {}, 2);
    EXPECT_EQ(ShownText(), "に");
    EXPECT_FALSE(app->Frame().close());

    kit::Click(app->Frame(), "文を書こう");
    Finish();
    EXPECT_FALSE(app->Frame().isVisible());
}

}  // namespace
}  // namespace kuralim::editor
