#include "server/store/dbpack.h"

#include <sys/stat.h>

#include "base/disk_seam.h"
#include "base/side_job.h"
#include "kit/waiting.h"
#include "server/core/session.h"
#include "server/store/store_fixture.h"

namespace kuralim::server {
namespace {

using namespace std::chrono_literals;

class MaintenanceTest : public StoreFixture {
protected:
    std::function<void()> Step(char letter) {
        return [this, letter] { steps += letter; };
    }

    std::string steps;
    dbpack maintenance{server, registry, {Step('b'), Step('m'), Step('a'), Step('e'), Step('h')}};
};

TEST_F(MaintenanceTest, SleepsUntilTheNextDeleteTime) {
    const struct {
        Sjis setting;
        LocalTime now;
        std::chrono::seconds expected;
    } cases[] = {
        {"3:30", {2026, 5, 20, 1, 0, 0}, 150min}, {"3:30", {2026, 5, 20, 4, 0, 0}, 23h + 30min},
        {"3:30", {2026, 5, 20, 3, 30, 0}, 24h},   {"3", {2026, 5, 20, 1, 0, 0}, 2h},
        {"", {2026, 5, 20, 23, 0, 0}, 1h},
    };
    for (const auto& each : cases) {
        school.SetSystem("System", "DeleteTime", each.setting);
        clock.Set(each.now);
        EXPECT_EQ(maintenance.time_to_next_pass(), each.expected) << each.setting;
    }
}

TEST_F(MaintenanceTest, WaitsUntilNobodyIsLoggedInAndNoResetIsUnderWay) {
    maintenance.busyPause = 1ms;
    session pupil(server, nullptr);
    const std::pair<std::function<void()>, std::function<void()>> blockers[] = {
        {[&] { pupil.set_login({.user = server.roster.find_user_by_class_number(kit::kPupil), .clientName = "PC"}); },
         [&] { pupil.release_user(); }},
        {[&] { ++server.resets_waiting; }, [&] { --server.resets_waiting; }},
    };
    Sjis earlier;
    for (const auto& [block, release] : blockers) {
        steps.clear();
        block();
        SideJob<void> pass([&] { maintenance.run_pass(dbpack::Pass::Daily); });
        EXPECT_TRUE(
            kit::WaitUntil([&] { return school.EventLog().Mid(earlier.size()).Contains("\"DBPACK\",\"Start\""); }));
        {
            // The pass lets go of the barrier only to wait, or at its end.
            const std::lock_guard barrier(server.session_list_lock);
            EXPECT_EQ(steps, "");
        }
        release();
        pass.Take();
        EXPECT_EQ(steps, "bmaeh");
        EXPECT_TRUE(school.EventLog().Contains("\"DBPACK\",\"End\""));
        earlier = school.EventLog();
    }
}

TEST_F(MaintenanceTest, DeletesOnlyOldLogs) {
    const std::tuple<Sjis, int, bool> files[] = {
        {"20260513.LOG", 13, false}, {"00000001.q", 1, false}, {"20260514.LOG", 14, true}, {"REPORT.DOC", 1, true}};
    for (const auto& [name, day, stays] : files) {
        ASSERT_TRUE(
            SetModifiedTime(school.Put(school.LogDir() / name, "x"), LocalTime{2026, 5, day, 23, 0, 0}.ToTime()));
    }
    maintenance.run_pass(dbpack::Pass::AfterStart);
    for (const auto& [name, day, stays] : files) {
        EXPECT_EQ(Exists(school.LogDir() / name), stays) << name;
    }
}

// A pupil may leave a program below the shared folders with set-uid, set-gid or execute bits (chmod 6755 over the
// export); the pass takes them off, tells each, and touches nothing else: no folder, no file outside, nothing through a
// link.
TEST_F(MaintenanceTest, APassTakesTheBitsThatRunAProgramOffEveryFileBelowTheSharedFolders) {
    const struct {
        Path file;
        mode_t before;
        mode_t after;
    } files[] = {
        {school.NetworkPath() / "BBS/B0001/sh", 06755, 0644},
        {school.NoteDataPath() / "U000012/NOTE/run.sh", 0775, 0664},
        {school.ObjectLibPath() / "スタンプ/tool", 02711, 0600},
        {school.NetworkPath() / "MAIL/M000001/R0000001.NTD", 0664, 0664},
        {school.HomeFolder(kit::kPupil) / "mine.sh", 06755, 06755},
    };
    for (const auto& each : files) {
        school.Put(each.file, "#!/bin/sh\n");
        ASSERT_EQ(::chmod(each.file.Native().c_str(), each.before), 0);
    }
    const Path outside = files[4].file;
    ASSERT_TRUE(MakeLink(school.NetworkPath() / "BBS/LINK", outside));
    ASSERT_TRUE(MakeLink(school.NetworkPath() / "BBS/FOLDER", outside.Parent()));
    ASSERT_EQ(::chmod((school.NetworkPath() / "BBS").Native().c_str(), 02775), 0);
    // A name that would forge a line of the journal and clear the administrator's terminal.
    const Path forged = school.Put(
        school.NetworkPath() / Path::FromUtf8("BBS/x\n" + school.NetworkPath().Utf8() + "/BBS/sh から\x1b[2J"),
        "#!/bin/sh\n");
    ASSERT_EQ(::chmod(forged.Native().c_str(), 0755), 0);

    testing::internal::CaptureStderr();
    maintenance.run_pass(dbpack::Pass::AfterStart);
    const std::string console = testing::internal::GetCapturedStderr();
    const std::string shown =
        school.NetworkPath().Utf8() + "/BBS/x?" + school.NetworkPath().Utf8() + "/BBS/sh から?[2J";
    EXPECT_THAT(console, testing::HasSubstr("\n" + shown + " から set-uid"));
    EXPECT_THAT(console, testing::Not(testing::HasSubstr("\x1b")));
    EXPECT_TRUE(
        school.EventLog().Contains(Format("\"DBPACK\",\"Mode\",\"%s\",\"0755\",\"0644\"", Sjis::FromUtf8(shown))));
    for (const auto& each : files) {
        struct stat about {};
        ASSERT_EQ(::lstat(each.file.Native().c_str(), &about), 0);
        EXPECT_EQ(about.st_mode & 07777, each.after) << each.file;
        EXPECT_EQ(school.EventLog().Contains(
                      Format("\"DBPACK\",\"Mode\",\"%s\",\"%04o\",\"%04o\"", each.file, each.before, each.after)),
                  each.before != each.after)
            << each.file;
    }
    struct stat folder {};
    ASSERT_EQ(::stat((school.NetworkPath() / "BBS").Native().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 07777, 02775U) << "a folder keeps what lets the school into it";
}

// A pupil may nest folders thousands deep, where a walk that went down each would run out of stack: the pass goes as
// deep as any folder the programs make, names the folder where it stopped, and does the rest.
TEST_F(MaintenanceTest, APassNamesTheFolderTooDeepToLookIntoAndDoesTheRest) {
    Path deepest = school.NetworkPath() / "BBS";
    for (int depth = 2; depth <= 200; ++depth) {
        deepest = deepest / "d";
        ASSERT_TRUE(MakeFolder(deepest)) << depth;
        if (depth == 127) {
            maintenance.run_pass(dbpack::Pass::AfterStart);
            EXPECT_FALSE(school.EventLog().Contains("\"Unseen\"")) << "as deep as the pass goes";
        }
    }
    const Path shell = school.Put(school.NetworkPath() / "BBS/sh", "#!/bin/sh\n");
    ASSERT_EQ(::chmod(shell.Native().c_str(), 06755), 0);
    maintenance.run_pass(dbpack::Pass::AfterStart);
    Path stopped = school.NetworkPath() / "BBS";
    for (int depth = 2; depth <= 128; ++depth) {
        stopped = stopped / "d";
    }
    EXPECT_TRUE(school.EventLog().Contains(Format("\"DBPACK\",\"Unseen\",\"%s\"", stopped)));
    EXPECT_TRUE(school.EventLog().Contains(Format("\"DBPACK\",\"Mode\",\"%s\",\"6755\",\"0644\"", shell)));
}

TEST_F(MaintenanceTest, APassPurgesOldMarksWithTheirChildrenAndWritesTheTotals) {
    Add();
    Add({}, 1);
    Add({}, 1);
    Add();
    // The cut-off day of the pass below is 21 May, and it counts as old.
    clock.Set({2026, 5, 21, 23, 59, 59});
    ASSERT_EQ(db().delete_record({1, 0}, true), EntryResult::Done);
    clock.Set({2026, 5, 22, 0, 0, 0});
    ASSERT_EQ(db().delete_record({2, 0}, true), EntryResult::Done);
    school.SetSystem("DB", "HoldDates", "3");

    clock.Set({2026, 5, 24, 3, 0, 0});
    maintenance.run_pass(dbpack::Pass::Daily);
    EXPECT_FALSE(Exists(StoreFile(".PGT")));
    EXPECT_EQ(ListFiles(db().note_folder()).size(), 1U);
    EXPECT_TRUE(Find({1, 1}).empty());
    EXPECT_EQ(Find({2, 0}).Get("DELF"), "1");
    EXPECT_EQ(Directory().Get("Group 1", "Total_Oya") + Directory().Get("Group 1", "Total_Ko"), "10");
    ExpectTotalsMatchPageStore();
}

TEST_F(MaintenanceTest, RemovesAMarkedDatabaseWhenItsTimeIsUpAndFollowsNoLink) {
    Add();
    const Path notes = db().note_folder();
    const Path data = db().data_folder();
    const Path outside = school.Put(school.Root() / "outside/KEEP.TXT", "x");
    ASSERT_TRUE(MakeLink(notes / "LINK", outside.Parent()));
    const Path bookmarks = school.Put(school.HomeFolder(kit::kPupil) / "DATABASE.LST", "[D0001]\r\nC0001000=1\r\n");
    school.SetSystem("DB", "HoldDates", "7");
    ASSERT_TRUE(db().mark_for_deletion(true));

    clock.Set({2026, 5, 26, 3, 0, 0});
    maintenance.run_pass(dbpack::Pass::Daily);
    ASSERT_NE(registry.find(1), nullptr);
    EXPECT_FALSE(Exists(StoreFile(".PGT")));

    clock.Set({2026, 5, 27, 3, 0, 0});
    maintenance.run_pass(dbpack::Pass::Daily);
    EXPECT_EQ(registry.find(1), nullptr);
    EXPECT_FALSE(Exists(notes) || Exists(data) || Directory().Read()->HasSection("Group 1"));
    EXPECT_FALSE(Profile(bookmarks).Read()->HasSection("D0001"));
    EXPECT_TRUE(Exists(outside));
}

// A pupil names the files in a database's shared folder: one that cannot be removed with it is named without a
// character that would forge a line of the journal or steer the terminal.
TEST_F(MaintenanceTest, AFileOfARemovedDatabaseThatStaysIsNamedWithoutItsControlCharacters) {
    Add();
    const Path forged = school.Put(db().note_folder() / Path::FromUtf8("x\nKuralim終了\x1b[2J.NTD"), "x");
    SetDiskGuard([&](DiskStep step, const std::string& path) {
        return step == DiskStep::Remove && path == forged.Native() ? Status::Error(EACCES) : Status();
    });
    school.SetSystem("DB", "HoldDates", "7");
    ASSERT_TRUE(db().mark_for_deletion(true));
    clock.Set({2026, 5, 27, 3, 0, 0});
    testing::internal::CaptureStderr();
    maintenance.run_pass(dbpack::Pass::Daily);
    const std::string console = testing::internal::GetCapturedStderr();
    SetDiskGuard({});
    EXPECT_EQ(registry.find(1), nullptr);
    EXPECT_THAT(console, testing::HasSubstr("/x?Kuralim終了?[2J.NTD が削除できません"));
    EXPECT_THAT(console, testing::Not(testing::HasSubstr("\x1b")));
    EXPECT_THAT(console, testing::Not(testing::HasSubstr("\nKuralim終了")));
}

}  // namespace
}  // namespace kuralim::server
