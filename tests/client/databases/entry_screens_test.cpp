#include <unistd.h>

#include <QTest>

#include "base/beneath.h"
#include "base/files.h"
#include "base/places.h"
#include "client/databases/adding/add_info_screen.h"
#include "client/databases/entries/database_screen.h"
#include "client/databases/entries/record_list.h"
#include "client/databases/entry_rows.h"
#include "client/databases/info_list_box.h"
#include "client/databases/maintenance/record_edit_screen.h"
#include "database_test.h"
#include "desktop/window_names.h"
#include "formats/shared_folders.h"
#include "kit/failing_disk.h"

namespace kuralim::client {
namespace {

constexpr char kCaption[] = "データベース名：生き物";

class EntryScreens : public DatabaseTest {
protected:
    EntryScreens() {
        Add(kit::kPupil, 0, "ちょう");
        Add(kit::kClassmate, 0, "めだか", "いけ");
        Add(kit::kClassmate, 1, "たまご");
        Add(kit::kClassmate, 1, "さなぎ", "なつ");
        Add(kit::kPupil, 2, "やご", "いけ");
        note = kit::NoteBuilder("せみ").Save(state.noteRoot / "NOTED00.NTD");
    }

    static QStringList Titles(QWidget& screen) { return kit::ItemTexts(screen, "情報", 1 + kEntryTitle); }

    Path note;
};

class StillMap : public MapScreen {
public:
    using MapScreen::MapScreen;

    bool Open(EntryNumber /*entry*/) override { return true; }
    void Close() override {}
    void ShowAll() override {}
    std::optional<EntryNumber> CurrentEntry() const override { return EntryNumber{1, 1}; }
};

TEST(EntryRows, CutTitlesBetweenCharactersAndMarkWhatIsMissing) {
    const Sjis title = Sjis::Repeat('a', 37);
    const CTagRecord entry{{"MAJR", "12"}, {"MINR", "3"},      {"TITL", title + "あ"},
                           {"DELF", ""},   {"KEY2", "メダカ"}, {"KEY3", "池"}};
    EXPECT_THAT(EntryRow(entry, true).cells, ElementsAre("  12", ".3   ", "？", title, "????? ？", "??.??.??"));
    EXPECT_EQ(EntryRow(entry, false).Cell(kEntryKeywordsOrAuthor), "ﾒﾀﾞｶ､池");
}

TEST(InfoListBox, TellsClicksOnTheMarkFromOthersAndKnowsOnlyTenRows) {
    std::vector<bool> toggles;
    QWidget map;
    CInfoListBox list(&map, {.drawRow = [](auto&&...) {},
                             .toggleBookmark = [](int, const QRect&, QPoint point) { return point.x() < 12; },
                             .pointedAt = [](auto...) {},
                             .clicked = [&](bool toggled) { toggles.push_back(toggled); }});
    for (int row = 0; row < 12; ++row) {
        list.AddCard("card");
    }
    list.SetRowHeight(20);
    map.show();
    EXPECT_TRUE(list.SetViewRect({0, 0, 100, 240}));
    EXPECT_FALSE(list.SetViewRect({0, 0, 100, 240}));
    for (const QPoint point : {QPoint(5, 190), QPoint(5, 210), QPoint(50, 30)}) {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, point);
    }
    EXPECT_THAT(toggles, ElementsAre(true, false, false));
    EXPECT_EQ(list.SelectedRow(), 1);
}

TEST_F(EntryScreens, OneFamilyIsShownAtATimeAndFollowsTheSortOrder) {
    CDatabaseDlg screen(nullptr, state, database, {});
    screen.show();
    Click(screen, "親と子");
    EXPECT_THAT(Titles(screen), ElementsAre("ちょう", "たまご", "さなぎ", "めだか"));
    auto& list = kit::Control<RecordList>(screen, "情報");
    list.SortBy(1 + kEntryNumber);
    EXPECT_THAT(Titles(screen), ElementsAre("めだか", "ちょう", "さなぎ", "たまご"));

    const QRect mark = list.visualRect(list.model()->index(0, 0));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, {mark.right() - 20, mark.center().y()});
    EXPECT_THAT(Titles(screen), ElementsAre("めだか", "やご", "ちょう"));
    ClickItem(screen, "情報", "やご");
    Click(screen, "親だけ");
    EXPECT_THAT(Titles(screen), ElementsAre("めだか", "ちょう"));
    EXPECT_EQ(list.CurrentPosition(), 0);

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, {mark.left() + 10, mark.center().y()});
    EXPECT_TRUE(kit::ProcessEventsUntil(
        [&] { return state.link.AskFrames(CommandLine(CommandCode::DbShioriList, "0"))->size() == 1; }));
    Click(screen, "全部");
    EXPECT_EQ(list.At(0).checked, true);
}

TEST_F(EntryScreens, AChildOfAParentThatTheSearchLeftOutGoesBelowThatParent) {
    CDatabaseDlg screen(nullptr, state, database, {});
    screen.show();
    dialogs.Work("キーワードでさがす", [](QWidget& box) {
        kit::DoubleClickItem(box, "キーワードリスト", "いけ");
        Click(box, "さがす");
    });
    Click(screen, "キーワードで");
    EXPECT_THAT(Titles(screen), ElementsAre("めだか"));

    dialogs.Work(kCaption, [](QWidget& adding) {
        for (const char* button : {"決めた", "決めた", "次へ", "子情報", "決めた"}) {
            Click(adding, button);
        }
        EXPECT_EQ(kit::FindControl(adding, "ノートの作成者の名前で情報を加える。"), nullptr);
        kit::SaveScreenshot(adding, "db-add-confirm-child");
        Click(adding, "はい");
    });
    ExpectStory("情報を加えているよ。");
    Click(screen, "情報を加える");
    EXPECT_THAT(Titles(screen), ElementsAre("ちょう", "たまご", "さなぎ", "せみ", "めだか"));
    EXPECT_TRUE(kit::VisibleText(screen).contains("子情報：   4件"));

    dialogs.Work("キーワードでさがす", [](QWidget& box) {
        EXPECT_THAT(kit::ItemTexts(box, "キーワード"), ElementsAre("いけ"));
        Click(box, "やめる");
    });
    Click(screen, "キーワードで");
}

TEST_F(EntryScreens, NewInformationOpensOnAllItsChildren) {
    CDatabaseDlg screen(nullptr, state, database, {});
    screen.show();
    Click(screen, "新情報");
    Click(screen, "親と子");
    EXPECT_THAT(Titles(screen), ElementsAre("ちょう", "たまご", "さなぎ", "めだか"));
}

TEST_F(EntryScreens, AJumpOfTheViewerShowsTheTargetsFamily) {
    CDatabaseDlg screen(nullptr, state, database, {});
    screen.show();
    Click(screen, "親と子");
    ASSERT_TRUE(desktop::FindWindowByCaption(kCaption)->Send(desktop::kCommandViewerJumped, 2001));
    EXPECT_THAT(Titles(screen), ElementsAre("ちょう", "めだか", "やご"));
}

TEST_F(EntryScreens, TheListComesBackFromTheMapAtItsCardAndCopiesIt) {
    std::function<void()> showList;
    CDatabaseDlg screen(nullptr, state, database, [&](QWidget* parent, const MapHost& host) {
        showList = host.showList;
        return new StillMap(parent);
    });
    screen.show();
    kit::Control<RecordList>(screen, "情報").SortBy(1 + kEntryNumber);
    Click(screen, "マップ");
    EXPECT_TRUE(screen.isFullScreen());
    showList();
    EXPECT_FALSE(screen.isFullScreen());

    ASSERT_TRUE(RemoveFile(note));
    dialogs.Answer(kConfirm, "『たまご』", "はい");
    ExpectNotice("コピーしました");
    Click(screen, "コピー");
    EXPECT_EQ(*ReadFile(note), kit::NoteBuilder("たまご").Encode());

    const kit::FailingDisk full({.within = "NOTED01"});
    dialogs.Answer(kConfirm, "『たまご』", "はい").Answer("ヒント", "に書き込むことができません。", "はい");
    Click(screen, "コピー");
    EXPECT_TRUE(full.Struck());
    EXPECT_FALSE(IsFile(state.noteRoot / "NOTED01.NTD"));
}

// Every classroom account writes the shared folders and reads the note folders: a teacher's copy of an entry whose note
// a pupil turned into a link, or a second name, of a password must copy nothing, whichever way the folders were set.
TEST_F(EntryScreens, AnEntryWhoseNoteLeadsElsewhereIsNotCopied) {
    const Path secret = school.Put(school.HomePath() / "U090901/PASSWORD.TXT", "[Config]\r\nPassWord=himitsu\r\n");
    const Path placed = school.NetworkPath() / Stored("1.0").Get("FILE");
    // The client reaches the folders by its own spelling, and the settings name them by another.
    school.SpellSharedFoldersThroughLinks();
    // As KRDESK does at its start.
    GuardSharedFolders(ProgramFolder());
    CDatabaseDlg screen(nullptr, state, database, {});
    screen.show();
    ASSERT_TRUE(RemoveFile(note));
    for (const bool symbolic : {true, false}) {
        SCOPED_TRACE(symbolic ? "symbolic link" : "hard link");
        ASSERT_TRUE(RemoveFile(placed));
        ASSERT_TRUE(symbolic ? MakeLink(placed, secret).Ok()
                             : ::link(secret.Native().c_str(), placed.Native().c_str()) == 0);
        ClickItem(screen, "情報", "ちょう");
        dialogs.Answer(kConfirm, "はい").Answer("ヒント", "を読み込むことができません。", "はい");
        Click(screen, "コピー");
        EXPECT_TRUE(ListFiles(state.noteRoot).empty());
    }
    SetSharedFolders({});
}

TEST_F(EntryScreens, AStoppedServerLeavesTheScreensAsTheyWereAndLetsThemClose) {
    CDatabaseDlg screen(nullptr, state, database, {});
    screen.show();
    Click(screen, "親と子");
    const QStringList listed = Titles(screen);
    ASSERT_EQ(listed.size(), 4);
    school.KillServer();
    dialogs.Answer("先生を呼んでください。", "はい");
    for (const char* button : {"全部", "新情報"}) {
        Click(screen, button);
    }
    EXPECT_EQ(Titles(screen), listed);
    Click(screen, "親だけ");
    Click(screen, "親と子");
    const QStringList parents = Titles(screen);
    EXPECT_THAT(parents, ElementsAre("ちょう", "めだか"));

    dialogs.Work(kCaption, [](QWidget& adding) {
        Click(adding, "決めた");
        Click(adding, "決めた");
        Click(adding, "次へ");
        Click(adding, "子情報");
        EXPECT_TRUE(adding.isVisible());
        Click(adding, "やめる");
    });
    Click(screen, "情報を加える");
    EXPECT_EQ(Titles(screen), parents);
    // Maintenance opens on an empty list, so that it can still be closed.
    CRecordEditDlg maintenance(nullptr, state, database);
    EXPECT_TRUE(maintenance.LoadRecords());
    EXPECT_EQ(kit::Control<RowList>(maintenance, "情報").Count(), 0);
    Click(screen, "終わり");
    EXPECT_FALSE(screen.isVisible());
}

TEST_F(EntryScreens, AnEntryRefusedForALockSaysSoAndTheFirstTryAfterTheUnlockSucceeds) {
    CDatabaseDlg screen(nullptr, state, database, {});
    screen.show();
    kit::ProtocolClient teacher = school.Login(kit::kTeacher);
    teacher.Require("310 DATABSE-OPEN 1");
    teacher.Require("405 DB_EDITMODE");
    constexpr char kLocked[] = "このデータベースに\n情報を加えることは禁止しています。";
    // Each try goes to the server, which alone knows whether the lock is still there.
    for (const bool locked : {true, true, false}) {
        if (!locked) {
            teacher.Require("405 DB_EDITMODE");
        }
        dialogs.Work(kCaption, [&](QWidget& adding) {
            if (!locked) {
                ExpectStory("情報を加えているよ。");
            }
            for (const char* button : {"決めた", "決めた", "次へ", "親情報"}) {
                Click(adding, button);
            }
            // The same box as when the screen already knows of the lock, which stays until it is answered.
            if (locked) {
                dialogs.Answer(kConfirm, kLocked, "はい");
            }
            Click(adding, "はい");
        });
        Click(screen, "情報を加える");
        EXPECT_TRUE(dialogs.IsDone());
        EXPECT_EQ(Titles(screen).size(), locked ? 2 : 3);
    }
}

TEST_F(EntryScreens, AnUploadCountsOnlyWhenTheServerHasStoredIt) {
    OpenDatabase open(state.link, database);
    dialogs.Answer("エラー", "オープンできません", "いいえ");
    EXPECT_FALSE(CUploadProgressDlg(nullptr, state).UploadRecord({.note = temp / "GONE.NTD"}));
    dialogs.Answer("エラー", "失敗しました", "OK");
    EXPECT_FALSE(CUploadProgressDlg(nullptr, state).UploadRecord({.note = note, .parent = 99}));

    RecordUploadRequest request{.note = note};
    for (const Sjis& keyword : Sjis("はる なつ いけ あき はる").Words()) {
        request.keywords.Toggle(keyword);
    }
    CUploadProgressDlg upload(nullptr, state);
    upload.SetMapPosition(7, 9);
    ExpectStory("情報を加えているよ。");
    EXPECT_TRUE(upload.UploadRecord(request));
    const CTagRecord entry = Stored("3.0");
    EXPECT_EQ(
        Join({entry.Get("KEY1"), entry.Get("KEY2"), entry.Get("KEY3"), entry.Get("MAPX"), entry.Get("FRMB")}, ","),
        "なつ,いけ,,7,30101");
}

TEST_F(EntryScreens, ADatabaseFullOfParentsSaysThatTheNewOneFailed) {
    // The numbers of parents end at 8192; a child can still be added.
    const CTagRecord last{{"FRMB", "30102"}, {"MAJR", "8192"}, {"MINR", "0"}, {"TITL", "おわり"}, {"CAT1", "むし"}};
    ASSERT_TRUE(classmate->AddEntry(last, kit::NoteBuilder("おわり").Encode()).StartsWith("30 OK 8192.0"));
    OpenDatabase open(state.link, database);
    CUploadProgressDlg upload(nullptr, state);
    upload.SetMapPosition(7, 9);
    dialogs.Answer("エラー", "情報を加えるのに失敗しました。", "OK");
    EXPECT_FALSE(upload.UploadRecord({.note = note}));
    EXPECT_TRUE(dialogs.IsDone());
    ExpectStory("情報を加えているよ。");
    EXPECT_TRUE(upload.UploadRecord({.note = note, .parent = 8192}));
    EXPECT_EQ(Stored("8192.1").Get("TITL"), "せみ");
}

TEST_F(EntryScreens, TheAuthorChoiceCountsOnlyWhereATeacherSeesIt) {
    LogIn(kit::kTeacher);
    kit::NoteBuilder("せみ").Save(state.noteRoot / "NOTED00.NTD");
    {
        OpenDatabase open(state.link, database);
        CAddInfoDlg adding(nullptr, state, open);
        adding.show();
        ExpectStory("情報を加えているよ。");
        for (const char* button :
             {"決めた", "決めた", "次へ", "親情報", "ノートの作成者の名前で情報を加える。", "はい"}) {
            Click(adding, button);
        }
        CAddInfoDlg answering(nullptr, state, open);
        answering.HandOver(note, 3);
        answering.show();
        ExpectStory("情報を加えているよ。");
        for (const char* button : {"決めた", "次へ", "はい"}) {
            Click(answering, button);
        }
    }
    EXPECT_EQ(Stored("3.0").Get("FRMB"), "30105");
    EXPECT_EQ(Stored("3.1").Number("FRMB"), kit::kTeacher);
    LogIn(kit::kPupil);
    EXPECT_FALSE(state.filesUnderNoteAuthor);
}

TEST_F(EntryScreens, AChildGoesUnderTheChosenParentWithItsKeywordsInTheirSlots) {
    state.link.Accepts(CommandLine(CommandCode::KeywordPut, ListChange::Add,
                                   *CTagRecord{{"MODE", "0"}, {"KANA", "あき"}, {"NAME", "あき"}}.Build()));
    OpenDatabase open(state.link, database);
    CAddInfoDlg adding(nullptr, state, open);
    adding.show();
    Click(adding, "決めた");
    ClickItem(adding, "種類", "むし");
    Click(adding, "決めた");
    // The fourth is turned away; a released slot is filled again before the later ones move.
    for (const char* keyword : {"はる", "なつ", "いけ", "あき", "なつ", "あき"}) {
        ClickItem(adding, "キーワードリスト", keyword);
        Click(adding, "決めた");
    }
    Click(adding, "次へ");
    Click(adding, "子情報");
    ClickItem(adding, "親情報", "めだか");
    Click(adding, "決めた");
    ExpectStory("情報を加えているよ。");
    Click(adding, "はい");
    EXPECT_EQ(adding.result(), QDialog::Accepted);
    const CTagRecord child = Stored("2.2");
    EXPECT_EQ(
        Join({child.Get("TITL"), child.Get("CAT1"), child.Get("KEY1"), child.Get("KEY2"), child.Get("KEY3")}, ","),
        "せみ,むし,はる,あき,いけ");

    CAddInfoDlg placing(nullptr, state, open);
    placing.LeavePlacingToMap();
    placing.show();
    for (const char* button : {"決めた", "決めた", "次へ", "子情報"}) {
        Click(placing, button);
    }
    EXPECT_EQ(placing.result(), CAddInfoDlg::kChooseParent);
}

TEST_F(DatabaseTest, WithoutParentsAChildIsRefusedAndTheMapPlacesTheNewParent) {
    kit::NoteBuilder("せみ").Save(state.noteRoot / "NOTED00.NTD");
    OpenDatabase open(state.link, database);
    CAddInfoDlg adding(nullptr, state, open);
    adding.LeavePlacingToMap();
    adding.show();
    for (const char* button : {"決めた", "決めた", "次へ"}) {
        Click(adding, button);
    }
    dialogs.Answer("ヒント", "親情報がありません。", "はい");
    Click(adding, "子情報");
    ASSERT_TRUE(adding.isVisible());
    Click(adding, "親情報");
    EXPECT_EQ(adding.result(), CAddInfoDlg::kPlaceParent);
    EXPECT_EQ(adding.MapRecord().Get("TITL"), "せみ");
    EXPECT_EQ(adding.MapRecord().Get("FRMN"), state.session.userName);
    EXPECT_EQ(adding.Request().parent, 0);
    EXPECT_TRUE(classmate->AskRecords("510 DB_MAJOR_SEND 1-9").empty());
}

TEST_F(EntryScreens, APupilMaintainsOnlyOwnEntriesAndIsWarnedOfOtherPeoplesChildren) {
    Add(kit::kSixthGrader, 0, "ばった");
    Add(kit::kClassmate, 3, "いなご");
    Add(kit::kSixthGrader, 2, "えび");
    LogIn(kit::kSixthGrader);
    CRecordEditDlg screen(nullptr, state, database);
    ASSERT_TRUE(screen.LoadRecords());
    screen.show();
    ASSERT_THAT(kit::ItemTexts(screen, "情報", kEntryTitle), ElementsAre("めだか", "えび", "ばった"));
    // The rows count the children that go with a parent, the pupil's own and the others'.
    EXPECT_THAT(kit::ItemTexts(screen, "情報", kEntryChildren), ElementsAre("(   2)", ".2   ", "(   1)"));
    Click(screen, "ｷｰﾜｰﾄﾞを変える");
    dialogs.Answer("ヒント", "他の人が加えたもの", "はい");
    Click(screen, "次へ");

    Click(screen, "消す・復活する");
    dialogs.Answer(kConfirm, "子情報まできえるよ", "はい");
    kit::DoubleClickItem(screen, "情報", "ばった");
    Click(screen, "種類を変える");
    dialogs.Answer("確認（かくにん）", "消えていますので", "はい");
    Click(screen, "決めた");
}

TEST_F(EntryScreens, ChangedKindsAndKeywordsReachTheServerAndStayWithTheRow) {
    CRecordEditDlg screen(nullptr, state, database);
    ASSERT_TRUE(screen.LoadRecords());
    screen.show();
    Click(screen, "種類を変える");
    ClickItem(screen, "情報", "ちょう");
    ClickItem(screen, "種類", "くさ");
    ExpectNotice("情報の種類を『くさ』にかえました。");
    Click(screen, "決めた");
    EXPECT_EQ(kit::ItemTexts(screen, "情報", kEntryKind).first(), "くさ");

    // The names are shown, not the keywords, so only the row's record knows of the change.
    Click(screen, "ｷｰﾜｰﾄﾞを変える");
    ClickItem(screen, "情報", "ちょう");
    kit::DoubleClickItem(screen, "キーワードリスト", "なつ");
    ExpectNotice("情報のキーワードを『 はる なつ』にかえました。");
    Click(screen, "次へ");
    ClickItem(screen, "情報", "めだか");
    ClickItem(screen, "情報", "ちょう");
    EXPECT_THAT(kit::ItemTexts(screen, "えらんだキーワード"), ElementsAre("はる", "なつ"));
    const CTagRecord stored = Stored("1.0");
    EXPECT_EQ(Join({stored.Get("CAT1"), stored.Get("KEY1"), stored.Get("KEY2")}, ","), "くさ,はる,なつ");
}

// The list keeps one narrow width for both choices beside it, so that it stands still between the two modes.
TEST_F(EntryScreens, MaintenanceNarrowsItsListAlikeBesideKindsAndKeywords) {
    CRecordEditDlg screen(nullptr, state, database);
    ASSERT_TRUE(screen.LoadRecords());
    screen.show();
    const auto widthIn = [&](const char* mode) {
        Click(screen, mode);
        return kit::Control<RowList>(screen, "情報").width();
    };
    const int whole = widthIn("入れかえる");
    const int besideKinds = widthIn("種類を変える");
    EXPECT_LT(besideKinds, whole);
    EXPECT_EQ(widthIn("ｷｰﾜｰﾄﾞを変える"), besideKinds);
}

TEST_F(EntryScreens, AChangeRefusedForALockSaysSoAndTheFirstTryAfterTheUnlockSucceeds) {
    CRecordEditDlg screen(nullptr, state, database);
    ASSERT_TRUE(screen.LoadRecords());
    screen.show();
    kit::ProtocolClient teacher = school.Login(kit::kTeacher);
    teacher.Require("310 DATABSE-OPEN 1");
    teacher.Require("405 DB_EDITMODE");
    constexpr char kLocked[] = "このデータベースの情報を\n消す・変えることは禁止しています。";
    Click(screen, "種類を変える");
    ClickItem(screen, "情報", "ちょう");
    ClickItem(screen, "種類", "くさ");
    ExpectNotice(kLocked);
    Click(screen, "決めた");
    EXPECT_TRUE(dialogs.IsDone());
    EXPECT_EQ(Stored("1.0").Get("CAT1"), "むし");

    // Each try goes to the server, which alone knows whether the lock is still there.
    Click(screen, "消す・復活する");
    dialogs.Answer(kConfirm, "けします", "はい");
    ExpectNotice(kLocked);
    kit::DoubleClickItem(screen, "情報", "ちょう");
    EXPECT_TRUE(dialogs.IsDone());
    EXPECT_EQ(kit::ItemTexts(screen, "情報", kEntryKind).first(), "むし");

    teacher.Require("405 DB_EDITMODE");
    dialogs.Answer(kConfirm, "けします", "はい");
    kit::DoubleClickItem(screen, "情報", "ちょう");
    EXPECT_TRUE(dialogs.IsDone());
    EXPECT_EQ(kit::ItemTexts(screen, "情報", kEntryKind).first(), "消えた**");
    EXPECT_EQ(Stored("1.0").Get("DELF"), "1");
}

TEST_F(EntryScreens, ChildrenGoAndComeBackWithTheirParentUnlessDeletedThemselves) {
    LogIn(kit::kFirstGrader);
    ExpectNotice("あなたの情報はありませんでした");
    EXPECT_FALSE(CRecordEditDlg(nullptr, state, database).LoadRecords());

    LogIn(kit::kTeacher);
    CRecordEditDlg screen(nullptr, state, database);
    ASSERT_TRUE(screen.LoadRecords());
    screen.show();
    const auto decideOn = [&](const QString& title, const QString& question) {
        dialogs.Answer(kConfirm, question, "はい");
        kit::DoubleClickItem(screen, "情報", title);
        return kit::ItemTexts(screen, "情報", kEntryKind).join(' ');
    };
    EXPECT_EQ(decideOn("さなぎ", "けします"), "むし むし 消えた** むし むし");
    EXPECT_EQ(decideOn("ちょう", "けします"), "消えた** 消えた** 消えた** むし むし");
    EXPECT_EQ(decideOn("たまご", "親情報が消えています"), "消えた** 消えた** 消えた** むし むし");
    EXPECT_EQ(decideOn("ちょう", "元にもどして"), "むし むし 消えた** むし むし");
}

}  // namespace
}  // namespace kuralim::client
