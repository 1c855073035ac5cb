#include "publishing/pages/site/site.h"

#include <gmock/gmock.h>

#include "base/files.h"
#include "base/format.h"
#include "formats/board_files.h"
#include "kit/failing_disk.h"
#include "kit/qt/sample_pictures.h"
#include "kit/qt/web_school.h"
#include "publishing/pages/site/database_pages.h"
#include "samples/sample_database.h"
#include "support.h"

namespace kuralim::publishing {
namespace {

using kit::NoteBuilder;
using testing::IsEmpty;

constexpr Entry kBoard{Section::Boards, 1};
constexpr Entry kDatabase{Section::Databases, 1};

class WebSite : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(samples::AddSampleDatabase(m_school));
        m_school.Put(DatabaseNotes() / "map.png", kit::SolidPng(600, 400, Qt::green));
        m_school.AddPosts(NoteBuilder("あさがお").Text("めが出た").NewPage());
        ASSERT_TRUE(m_school.WebSettings().Set(kStandardSection, "WHO", "ON"));
        ASSERT_TRUE(m_school.WebSettings().Set(kStandardSection, "ROBOT", "ON"));
        Set(kBoard, {{"HTML", "ON"}});
        Set(kDatabase, {{"HTML", "ON"}});
    }

    bool Run() {
        m_clock.Advance(std::chrono::minutes(1));
        return BuildSite(LoadWebGenSettings(m_school.Programs()), m_progress, m_clock);
    }
    void Set(Entry entry, const std::vector<IniText::Entry>& keys) const {
        ASSERT_TRUE(m_school.WebSettings().Change([&](IniText& settings) {
            for (const auto& [key, value] : keys) {
                entry.Set(settings, key, value);
            }
        }));
    }
    Sjis Get(Entry entry, const Sjis& key) const { return entry.Get(*m_school.WebSettings().Read(), key); }
    bool Has(const Path& belowRoot) const { return Exists(m_school.HTTPPath() / belowRoot); }
    Path DatabaseNotes() const {
        return DatabaseFolder(m_school.NetworkPath(), ReadDatabaseDirectory(m_school.KuralimPath()).at(0).shortName);
    }

    kit::WebSchool m_school;
    RecordedProgress m_progress;
    ManualClock m_clock{SystemClock().LocalNow()};
};

TEST_F(WebSite, UnchangedRunsKeepEverythingAndChangesAreNoticed) {
    ASSERT_TRUE(Run()) << m_progress.told;
    EXPECT_THAT(m_school.BrokenLinks(), IsEmpty());
    for (const auto& [file, contents] : m_school.Files()) {
        if (file.ends_with(".htm") && Path::FromUtf8(file).Parent() != m_school.HTTPPath()) {
            EXPECT_THAT(contents.substr(0, 300), testing::ContainsRegex("charset=Shift_JIS.*noindex")) << file;
        }
    }
    m_school.Put(m_school.HTTPPath() / "bbs/n000001/untouched", "");
    m_school.Put(m_school.HTTPPath() / "db/n000001/untouched", "");
    const auto published = m_school.Files();
    for (int run = 0; run < 3; ++run) {
        ASSERT_TRUE(Run());
        ASSERT_TRUE(m_school.Files() == published);
    }

    // This post arrives within the very second in which a conversion has begun.
    Set(kBoard, {{"SPEFLG", "1"}});
    ASSERT_TRUE(Run());
    m_school.AddPosts(NoteBuilder("ひまわり"));
    const Sjis now = m_clock.LocalNow().Text("%Y%m%d%H%M%S");
    ASSERT_TRUE(Profile(BoardDirectoryFile(m_school.KuralimPath())).Set("Group 1", "Update", now));
    ASSERT_TRUE(Run());
    EXPECT_TRUE(Holds(m_school.Page("bbs/n000001/index.htm"), "ひまわり"));
    EXPECT_TRUE(Has("db/n000001/untouched"));
    EXPECT_EQ(m_progress.told, "");
}

TEST_F(WebSite, ListsThreadsAndPassesOverPostsThatCannotBeShown) {
    m_school.AddPosts(NoteBuilder(Sjis("<b>") + Sjis::Repeat('x', 26) + "表表表表表"));
    m_school.AddPosts(NoteBuilder("返事"), {{"IRPY", "m1"}});
    m_school.AddPosts(NoteBuilder("返事の返事"), {{"IRPY", "m3"}, {"FRMX", "母 <mama@example.jp>"}});
    m_school.AddPosts(NoteBuilder("親なし"), {{"IRPY", "gone"}});
    m_school.AddPosts(NoteBuilder(), {{"FILE", "B0000099"}});
    m_school.AddPosts(NoteBuilder(), {{"FILE", "..\\B0001\\B0000001"}});
    m_school.AddPosts(NoteBuilder(), {{"MSGI", ""}});
    ASSERT_TRUE(Run());

    std::vector<Sjis> rows;
    for (const Sjis& line : m_school.Page("bbs/n000001/index.htm").Lines()) {
        if (line.Contains("javascript:subopen")) {
            rows.push_back(line.After("\">").Before(" <a") +
                           line.After("\" >").Before("</a>").Replaced("　", "").Trimmed());
        }
    }
    const std::vector<Sjis> expected = {"　1   あさがお", "　    返事", "　    返事の返事",
                                        Sjis("　2   &lt;b&gt;") + Sjis::Repeat('x', 26) + "・・・", "　3   親なし"};
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(Get(kBoard, "COUNT"), "5");
    EXPECT_TRUE(Holds(m_school.Page("bbs/n000001/index.htm"), "2024年05月10日09時30分"));
    EXPECT_TRUE(Holds(m_school.Page("bbs/n000001/b0000004/who.htm"), "<mama@example.jp>"));
    EXPECT_THAT(m_school.BrokenLinks(), IsEmpty());
}

TEST_F(WebSite, WithdrawnAndDeletedEntriesLeaveAndNoLinkIsFollowed) {
    ASSERT_TRUE(Run());
    const Path outside = m_school.Put(m_school.Root() / "outside/keep.txt", "x");
    ASSERT_TRUE(MakeLink(m_school.HTTPPath() / "bbs/n000001/link", outside.Parent()));
    m_school.Put(m_school.HTTPPath() / "old.HTML", "x");
    Set(kBoard, {{"HTML", "OFF"}, {"DELETE", "ON"}});
    ASSERT_TRUE(Profile(DatabaseDirectoryFile(m_school.KuralimPath())).Set("Group 1", "Delete", "1"));
    ASSERT_TRUE(Run());

    EXPECT_FALSE(Has("bbs/n000001") || Has("db/n000001") || Has("old.HTML"));
    EXPECT_TRUE(Exists(outside) && Has("index.htm") && Has("dbs1hed.htm"));
    EXPECT_TRUE(Holds(m_school.Page("bbs/index.htm"), "現在、電子掲示板のデータはありません。"));
    EXPECT_TRUE(Holds(m_school.Page("db/index.htm"), "現在、データベースのデータはありません。"));
    EXPECT_EQ(Get(kBoard, "DELETE") + Get(kBoard, "CHANGEDAY") + Get(kDatabase, "HTML"), "OFFOFF");
}

TEST_F(WebSite, AnUnlistedDatabaseIsReachedThroughItsStartPage) {
    ASSERT_TRUE(MakeFolder(m_school.HTTPPath() / "sub"));
    const std::tuple<Sjis, Sjis, Sjis, Sjis> cases[] = {
        {"ON", "ON", "top.htm", "db/n000001/index.htm"},
        {"ON", "OFF", "sub\\top.html", "../db/n000001/index.htm"},
        {"OFF", "ON", "top.htm", "db/n000001/map.htm"},
        {"OFF", "OFF", "top.htm", "db/n000001/c0001000/pg0001.htm"},
    };
    Set(kDatabase, {{"SPECIAL", "ON"}, {"DB", "OFF"}, {"ENDURL", "index.htm"}});
    for (const auto& [list, map, start, target] : cases) {
        Set(kDatabase, {{"SPEFLG", "1"}, {"PAGE", list}, {"MAP", map}, {"STARTURL", start}});
        ASSERT_TRUE(Run() && Run());
        EXPECT_TRUE(Holds(m_school.Page(start), Format("url=%s\"", target)));
        EXPECT_EQ(Has("db/n000001/index.htm"), list == "ON");
        EXPECT_EQ(Has("db/n000001/map.htm"), map == "ON");
        EXPECT_FALSE(Holds(m_school.Page("db/index.htm"), "n000001"));
        EXPECT_THAT(m_school.BrokenLinks(), IsEmpty());
        RemoveFile(m_school.HTTPPath() / "sub/top.html").Ignore();
    }
    EXPECT_TRUE(Holds(m_school.Page("db/n000001/c0001000/pgm001.htm"), "href=\"../../../index.htm\""));
    EXPECT_TRUE(Holds(m_school.Page("db/n000001/c0002000/pgm001.htm"), "href=\"../c0001000/pg0001.htm\""));

    Set(kDatabase, {{"SPEFLG", "1"}, {"STARTURL", "../out.htm"}});
    ASSERT_TRUE(Run());
    EXPECT_FALSE(Has("../out.htm") || Has("top.htm"));
}

TEST_F(WebSite, AMissingNoteIsReportedAndListedWithoutALink) {
    ASSERT_TRUE(RemoveFile(DatabaseNotes() / "C0002000.NTD"));
    ASSERT_TRUE(Run());
    EXPECT_TRUE(Holds(m_progress.told, "C0002000.NTD:2\n"));
    EXPECT_TRUE(Holds(m_school.Page("db/n000001/index.htm"), "タンポポ"));
    EXPECT_THAT(m_school.BrokenLinks(), IsEmpty());
}

TEST_F(WebSite, AFailedRunSaysSoAndTheNextMakesUpForIt) {
    ASSERT_TRUE(Run());
    const auto complete = m_school.Files();
    for (const char* failing : {"pgd002.htm", "n000001/index.htm", "MAP.PNG", "c0003001", "db/index.htm"}) {
        Set(kBoard, {{"SPEFLG", "1"}});
        Set(kDatabase, {{"SPEFLG", "1"}});
        {
            const kit::FailingDisk disk({.within = failing});
            EXPECT_FALSE(Run()) << failing;
        }
        EXPECT_TRUE(Holds(std::exchange(m_progress.told, {}), "をOPENすることができませんでした。"));
        ASSERT_TRUE(Run());
        EXPECT_TRUE(m_school.Files() == complete) << failing;
    }

    m_school.SetSystem("System", "HTTPPath", "");
    EXPECT_FALSE(Run());
    EXPECT_TRUE(Holds(m_progress.told, "HTTPPathに書かれたパスが存在しません。"));
}

TEST_F(WebSite, AnUnreadableSourceIsNotTakenForAnEmptyOne) {
    for (const Path& file : {BoardDirectoryFile(m_school.KuralimPath()), DatabaseDirectoryFile(m_school.KuralimPath()),
                             BoardFile(m_school.KuralimPath(), "B0001")}) {
        Set(kBoard, {{"SPEFLG", "1"}});
        ASSERT_TRUE(MoveFile(file, file + ".away") && MakeFolder(file));
        EXPECT_FALSE(Run()) << file;
        ASSERT_TRUE(RemoveFolder(file) && MoveFile(file + ".away", file));
        ASSERT_TRUE(Run());
        EXPECT_TRUE(Has("bbs/n000001/index.htm") && Has("db/n000001/index.htm")) << file;
    }
}

DatabaseEntry Filed(int parent, int child, bool deleted = false) {
    return {{parent, child}, {{"TITL", "あさがおのかんさつ"}, {"FRMN", "山田　花子"}, {"DELF", Sjis::Number(deleted)}}};
}

TEST(DatabasePages, LeaveOutWhatIsDeletedOrHasNoParent) {
    const std::vector<Family> families = GroupEntries(
        {Filed(1, 0), Filed(1, 1, true), Filed(1, 2), Filed(2, 1), Filed(3, 0, true), Filed(3, 1), Filed(4, 0)});
    ASSERT_EQ(families.size(), 2U);
    EXPECT_EQ(families[0].childCount, 2);
    ASSERT_EQ(families[0].children.size(), 1U);
    EXPECT_EQ(families[0].children[0].Folder(), "c0001002");
    EXPECT_EQ(families[1].parent.Folder(), "c0004000");
}

TEST(DatabasePages, ShowWhatSendersTypedAsText) {
    const Sjis hostile = "<i onmouseover='x'>\"&表";
    const Sjis escaped = "&lt;i onmouseover=&#39;x&#39;&gt;&quot;&amp;表";
    DatabaseEntry entry = Filed(1, 0);
    for (const char* tag : {"TITL", "FRMN", "CAT1", "KEY1"}) {
        entry.tags.Set(tag, hostile);
    }
    DatabasePages pages{.families = GroupEntries({entry}), .privacy = Privacy::Parse("ON")};
    pages.database.name = hostile;
    MapLook look;
    look.settings.Apply({{"MAPK", "111"}, {"MTSN", "40"}});
    for (const Sjis& page : {WriteDatabaseIndexPage(pages, true), WriteDatabaseMapPage(pages, look, true)}) {
        EXPECT_FALSE(page.Contains("<i ") || page.Contains("'x'")) << page;
        EXPECT_TRUE(Holds(page, escaped));
    }
}

TEST(DatabasePages, MapLabelsFollowTheSettingsAndThePrivacy) {
    const std::tuple<Sjis, Sjis, Sjis> cases[] = {
        {"001", "ON", "あさがおのかんさ"},
        {"000", "ON", "あさがおのかんさ"},
        {"110", "FIRST", "花子"},
        {"110", "OFF", ""},
        {"100", "LAST", ""},
        {"010", "ON", "山田　"},
        {"111", "ON", "山田花子：あさが"},
    };
    for (const auto& [flags, rule, label] : cases) {
        MapLook look;
        look.settings.Apply({{"MAPK", flags}});
        const DatabasePages pages{.families = GroupEntries({Filed(1, 0)}), .privacy = Privacy::Parse(rule)};
        EXPECT_TRUE(
            Holds(WriteDatabaseMapPage(pages, look, false), Format("oyas.gif\" alt=\"\" BORDER=\"0\">%s</a>", label)));
    }

    DatabasePages unplaced;
    for (int parent = 1; parent <= 62; ++parent) {
        unplaced.families.push_back({.parent = {Filed(parent, 0)}});
    }
    const Sjis page = WriteDatabaseMapPage(unplaced, {}, false);
    EXPECT_TRUE(Holds(page, "a#Oya61 {position: absolute; left:0px; top:1080px;}"));
    EXPECT_TRUE(Holds(page, "a#Oya62 {position: absolute; left:107px; top:0px;}"));
}

}  // namespace
}  // namespace kuralim::publishing
