#include "base/beneath.h"

#include <gmock/gmock.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "base/disk_seam.h"
#include "base/files.h"
#include "kit/places.h"

namespace kuralim {
namespace {

// A pupil may write the shared folder and place anything there; what it leads to must never be read for a caller.
TEST(Beneath, OnlyAPlainFileWithOneNameBelowTheFolderIsOpened) {
    const kit::ScratchFolder scratch;
    const Path share = scratch / "share";
    const Path secret = scratch.Put("home/U800001/PASSWORD.TXT", "[Config]\r\nPassWord=secret\r\n");
    scratch.Put("share/BBS/B0001/B0000001.NTD", "NOTE plain");
    scratch.Put("share/MAIL/M000001/R0000001.NTD", "NOTE mail");
    scratch.Put("share/発表/ノート.NTD", "NOTE plain");
    const auto link = [&](const char* below, const Path& target) {
        ASSERT_TRUE(MakeLink(share / Path::FromUtf8(below), target));
    };
    link("BBS/B0001/B0000002.NTD", secret);
    link("BBS/LINKED", share / "MAIL" / "M000001");
    link("BBS/B0001/NULL.NTD", "/dev/null");
    ASSERT_EQ(::link(secret.Native().c_str(), (share / "BBS/B0001/B0000003.NTD").Native().c_str()), 0);
    ASSERT_EQ(::mkfifo((share / "BBS/B0001/B0000004.NTD").Native().c_str(), 0600), 0);
    ASSERT_TRUE(MakeFolder(share / "BBS/B0001/B0000005.NTD"));
    // The shared folder itself may be a link that the administrator made.
    link("../linked-share", share);

    struct Case {
        const char* name;
        Path path;
        int error;  ///< Zero for a file that opens.
    };
    const Case cases[] = {
        {"plain file", share / "BBS/B0001/B0000001.NTD", 0},
        {"another spelling of a plain file", share / "bbs\\b0001\\b0000001.ntd", 0},
        {"Japanese names", share / Path::FromUtf8("発表/ノート.NTD"), 0},
        {"below a root that is a link", scratch / "linked-share/BBS/B0001/B0000001.NTD", 0},
        {"link at the end", share / "BBS/B0001/B0000002.NTD", ELOOP},
        {"link in a middle folder", share / "BBS/LINKED/R0000001.NTD", ELOOP},
        {"link to a device", share / "BBS/B0001/NULL.NTD", ELOOP},
        {"hard link", share / "BBS/B0001/B0000003.NTD", EMLINK},
        {"FIFO", share / "BBS/B0001/B0000004.NTD", EINVAL},
        {"folder", share / "BBS/B0001/B0000005.NTD", EISDIR},
        {"the root itself", share, EISDIR},
        {"up and out", share / "BBS/../../home/U800001/PASSWORD.TXT", EXDEV},
        {"outside by name", secret, EXDEV},
        {"missing", share / "BBS/B0001/B0000009.NTD", ENOENT},
    };
    // The administrator hears of each file that someone placed, whoever met it, and not of a missing one.
    std::vector<std::string> told;
    OnRefusedFile([&told](const std::string& words) { told.push_back(words); });
    for (const BeneathWalk walk : {BeneathWalk::Kernel, BeneathWalk::StepByStep}) {
        for (const Case& each : cases) {
            const Path root = each.path.IsWithin(scratch / "linked-share") ? scratch / "linked-share" : share;
            told.clear();
            const Result<File> file = OpenBeneath(root, each.path, walk);
            SCOPED_TRACE(std::string(each.name) + (walk == BeneathWalk::Kernel ? " (kernel)" : " (step by step)"));
            if (each.error == 0) {
                ASSERT_TRUE(file);
                EXPECT_EQ(Sjis::FromBytes(*file->Read(0, 100)), "NOTE plain");
            } else {
                EXPECT_EQ(file.Error().Code(), each.error);
            }
            if (each.error == 0 || each.error == ENOENT) {
                EXPECT_THAT(told, testing::IsEmpty());
                continue;
            }
            // The failure carries its words: which file, why, and that it was not opened.
            const std::string words = file.Error().Message();
            EXPECT_THAT(words, testing::StartsWith(each.path.Native() + " は"));
            EXPECT_THAT(words, testing::EndsWith("ので開きません。"));
            EXPECT_THAT(told, testing::ElementsAre(words));
        }
    }
    OnRefusedFile({});
    EXPECT_EQ(Sjis::FromBytes(*ReadFileBeneath(share, share / "MAIL/M000001/R0000001.NTD", 4)), "NOTE");
    EXPECT_FALSE(ReadFileBeneath(share, share / "BBS/B0001/B0000003.NTD"));
}

// Every reader that goes through File::Open, from a note to a settings file, is held to the same rule there.
TEST(Beneath, WhatIsReadFromASharedFolderIsOpenedAsBelowIt) {
    const kit::ScratchFolder scratch;
    const Path secret = scratch.Put("home/PASSWORD.TXT", "secret");
    const Path plain = scratch.Put("share/B0000001.NTD", "NOTE");
    const Path linked = scratch / "share/B0000002.NTD";
    ASSERT_TRUE(MakeLink(linked, secret));
    ASSERT_TRUE(MakeLink(scratch / "home/LINK.TXT", secret));

    EXPECT_TRUE(ReadFile(linked)) << "nothing is shared yet";
    SetSharedFolders({scratch / "share", Path()});
    EXPECT_EQ(ReadFile(linked).Error().Code(), ELOOP);
    EXPECT_EQ(CopyFile(linked, scratch / "home/COPY.TXT").Code(), ELOOP);
    EXPECT_EQ(File::Open(linked, File::Mode::Update).Error().Code(), ELOOP) << "a change in place follows no link";
    // Nor does it write into what a second name shares, as a note swapped for one between its read and its change.
    const Path second = scratch / "share/B0000003.NTD";
    ASSERT_EQ(::link(secret.Native().c_str(), second.Native().c_str()), 0);
    EXPECT_EQ(File::Open(second, File::Mode::Update).Error().Code(), EMLINK);
    ASSERT_TRUE(RemoveFile(second));
    EXPECT_TRUE(File::Open(plain, File::Mode::Update));
    EXPECT_EQ(*ReadText(plain), "NOTE");
    EXPECT_EQ(*ReadText(scratch / "home/LINK.TXT"), "secret") << "outside the shared folders links are followed";
    EXPECT_TRUE(ReplaceFile(linked, "replaced")) << "writing replaces the link";
    EXPECT_EQ(*ReadText(linked), "replaced");
    EXPECT_EQ(*ReadText(secret), "secret");
    // Nothing is written, moved or removed through a folder that a link stands for.
    ASSERT_TRUE(MakeLink(scratch / "share/MAIL", secret.Parent()));
    EXPECT_EQ(ReplaceFile(scratch / "share/MAIL/PASSWORD.TXT", "mine").Code(), ELOOP);
    EXPECT_EQ(RemoveFile(scratch / "share/MAIL/PASSWORD.TXT").Code(), ELOOP);
    EXPECT_EQ(MoveFile(plain, scratch / "share/MAIL/R0000001.NTD").Code(), ELOOP);
    EXPECT_EQ(MoveFile(scratch / "share/MAIL/PASSWORD.TXT", plain).Code(), ELOOP);
    EXPECT_EQ(MakeFolders(scratch / "share/MAIL/M000001/NOTE").Code(), ELOOP);
    EXPECT_FALSE(Exists(secret.Parent() / "M000001"));
    EXPECT_EQ(*ReadText(secret), "secret");
    scratch.Put("share/BBS/B0001/B0000009.NTD", "NOTE");
    EXPECT_TRUE(ReplaceFile(scratch / "share/BBS/B0001/B0000001.NTD", "made")) << "folders that are not links";
    EXPECT_TRUE(MoveFile(scratch / "share/BBS/B0001/B0000001.NTD", scratch / "share/BBS/B0001/B0000002.NTD"));
    EXPECT_TRUE(RemoveFile(scratch / "share/BBS/B0001/B0000002.NTD"));
    EXPECT_TRUE(MakeFolders(scratch / "share/BBS/B0002/NOTE"));
    SetSharedFolders({});
}

// Whether a name lies below a shared folder goes by where it leads, not by how it, or the setting, is spelt: a name
// that reaches the folder by another way must not pass the check, in whichever spelling the folder was set.
TEST(Beneath, ASharedFolderIsKnownByWhereANameLeadsNotByItsSpelling) {
    const kit::ScratchFolder scratch;
    const Path secret = scratch.Put("home/PASSWORD.TXT", "secret");
    scratch.Put("share/BBS/B0000001.NTD", "NOTE");
    ASSERT_TRUE(MakeLink(scratch / "share/BBS/B0000002.NTD", secret));
    ASSERT_TRUE(MakeLink(scratch / "alias", scratch / "share"));
    ASSERT_TRUE(MakeLink(scratch / "home/into-share", scratch / "share/BBS"));
    ASSERT_TRUE(MakeFolder(scratch / "elsewhere"));
    // A mount of the folder under another name; only root may make one.
    const bool mounted = ::geteuid() == 0 && std::system(("mount --bind '" + (scratch / "share").Native() + "' '" +
                                                          (scratch / "elsewhere").Native() + "' 2>/dev/null")
                                                             .c_str()) == 0;
    const std::string root = scratch.Root().Native();
    const char* settings[] = {"/share", "/alias", "//share", "/./share", "/elsewhere/../share", "/share/", "/alias/"};
    const char* names[] = {"/share/BBS/B0000002.NTD",         "/alias/BBS/B0000002.NTD",
                           "//share//BBS//B0000002.NTD",      "/share/./BBS/./B0000002.NTD",
                           "/home/../share/BBS/B0000002.NTD", "/alias/BBS/../BBS/B0000002.NTD",
                           "/home/into-share/B0000002.NTD"};
    for (const char* setting : settings) {
        SetSharedFolders({Path::FromUtf8(root + setting)});
        for (const char* name : names) {
            SCOPED_TRACE(std::string("set as ") + setting + ", read as " + name);
            EXPECT_EQ(ReadFile(Path::FromUtf8(root + name)).Error().Code(), ELOOP);
            EXPECT_EQ(OpenBeneath(Path::FromUtf8(root + setting), Path::FromUtf8(root + name)).Error().Code(), ELOOP);
            const std::string plain = std::string(name).replace(std::string(name).rfind('2'), 1, "1");
            EXPECT_EQ(*ReadText(Path::FromUtf8(root + plain)), "NOTE");
        }
        if (mounted) {
            EXPECT_EQ(ReadFile(scratch / "elsewhere/BBS/B0000002.NTD").Error().Code(), ELOOP) << setting;
        }
        // Changes through another spelling stay in the folder they reach and never follow a link there.
        ASSERT_TRUE(MakeLink(scratch / "share/MAIL", secret.Parent()));
        EXPECT_EQ(ReplaceFile(Path::FromUtf8(root + "//alias/./MAIL/PASSWORD.TXT"), "mine").Code(), ELOOP) << setting;
        EXPECT_EQ(MakeFolders(Path::FromUtf8(root + "/alias/MAIL/NOTE/")).Code(), ELOOP) << setting;
        ASSERT_TRUE(RemoveFile(scratch / "share/MAIL"));
    }
    // A shared folder named through a link into another one is reached through that other one: a pupil may swap the
    // folder that the link leads to for a link of its own.
    ASSERT_TRUE(MakeFolder(scratch / "share/NOTES"));
    // Where one holds the other, a link from outside into the outer one still leads below it.
    SetSharedFolders({scratch / "share", scratch / "share/NOTES"});
    EXPECT_EQ(ReadFile(scratch / "home/into-share/B0000002.NTD").Error().Code(), ELOOP);
    EXPECT_EQ(*ReadText(scratch / "home/into-share/B0000001.NTD"), "NOTE");
    if (mounted) {
        // A folder above one shared folder may be another mount of another: it is known by who it is there too.
        SetSharedFolders({scratch / "share", scratch / "elsewhere/NOTES"});
        EXPECT_EQ(ReadFile(scratch / "elsewhere/BBS/B0000002.NTD").Error().Code(), ELOOP);
        EXPECT_EQ(*ReadText(scratch / "elsewhere/BBS/B0000001.NTD"), "NOTE");
    }
    ASSERT_TRUE(MakeLink(scratch / "notes-alias", scratch / "share/NOTES"));
    SetSharedFolders({scratch / "share", scratch / "notes-alias"});
    ASSERT_TRUE(RemoveFolder(scratch / "share/NOTES") && MakeLink(scratch / "share/NOTES", secret.Parent()));
    EXPECT_EQ(ReadFile(scratch / "notes-alias/PASSWORD.TXT").Error().Code(), ELOOP);
    SetSharedFolders({});
    if (mounted) {
        ::umount((scratch / "elsewhere").Native().c_str());
    }
    EXPECT_EQ(*ReadText(secret), "secret");
    EXPECT_TRUE(ReadFile(scratch / "alias/BBS/B0000002.NTD")) << "nothing is shared any more";
}

// A shared folder that is missing as the program starts, such as a mount that comes late, is held to the rule once it
// is there, whichever spelling the setting gave it.
TEST(Beneath, ASharedFolderThatComesLaterIsKnownByWhereItLeads) {
    const kit::ScratchFolder scratch;
    const Path secret = scratch.Put("home/PASSWORD.TXT", "secret");
    ASSERT_TRUE(MakeLink(scratch / "alias", scratch / "share"));
    ASSERT_TRUE(MakeFolder(scratch / "other"));
    const std::string root = scratch.Root().Native();
    for (const char* setting : {"/share", "/alias", "/other/../share", "//alias/./"}) {
        SetSharedFolders({Path::FromUtf8(root + setting)});
        scratch.Put("share/BBS/B0000001.NTD", "NOTE");
        ASSERT_TRUE(MakeLink(scratch / "share/BBS/B0000002.NTD", secret));
        for (const char* name :
             {"/share/BBS/B0000002.NTD", "/alias/BBS/B0000002.NTD", "/other/../share/BBS/B0000002.NTD"}) {
            SCOPED_TRACE(std::string("set as ") + setting + ", read as " + name);
            EXPECT_EQ(ReadFile(Path::FromUtf8(root + name)).Error().Code(), ELOOP);
        }
        EXPECT_EQ(*ReadText(scratch / "alias/BBS/B0000001.NTD"), "NOTE");
        ASSERT_TRUE(RemoveTree(scratch / "share"));
    }
    SetSharedFolders({});
}

// A late mount may come in another case than the setting spells it, "share" for "SHARE": every program finds it so,
// without case, and the guard holds it to the rule from then on, for every spelling of a name there. The folders above
// have been still for a while, as on a server that has run for days, where a guard might rely on their stillness.
TEST(Beneath, ASharedFolderThatComesLaterInAnotherCaseIsKnownSo) {
    struct Case {
        const char* setting;
        const char* comes;
        std::vector<const char*> names;  ///< Folders of the notes read.
    };
    const Case cases[] = {
        {"/a/SHARE", "a/share", {"/a/SHARE/BBS/", "/a/share/bbs/", "/a/Share\\BBS\\"}},
        {"//b//Share/./", "b/share", {"/b/SHARE/BBS/", "/b/share/BBS/"}},
        {"/c/other/../SHARE", "c/share", {"/c/other/../SHARE/BBS/", "/c/share/BBS/"}},
        // A link that leads nowhere until the folder comes.
        {"/d/ALIAS", "e/share", {"/d/ALIAS/BBS/", "/d/alias/BBS/", "/e/SHARE/BBS/"}},
    };
    const kit::ScratchFolder scratch;
    const Path secret = scratch.Put("home/PASSWORD.TXT", "secret");
    for (const char* folder : {"a", "b", "c/other", "e"}) {
        ASSERT_TRUE(MakeFolders(scratch / Path::FromUtf8(folder)));
    }
    ASSERT_TRUE(MakeFolder(scratch / "d") && MakeLink(scratch / "d/alias", "../e/share"));
    // Ahead of the folders' last change by more than the coarsest file clock's tick, which a wait would take.
    SetFolderClockAhead(std::chrono::seconds(3));
    const struct Restore {
        ~Restore() { SetFolderClockAhead({}); }
    } restore;
    const std::string root = scratch.Root().Native();
    std::vector<Path> settings;
    for (const Case& each : cases) {
        settings.push_back(Path::FromUtf8(root + each.setting));
    }
    SetSharedFolders(settings);
    for (const Case& each : cases) {
        EXPECT_FALSE(ReadFile(Path::FromUtf8(root + each.names[0] + "B0000001.NTD"))) << "not there yet";
        scratch.Put(Path::FromUtf8(std::string(each.comes) + "/BBS/B0000001.NTD"), "NOTE");
        const Path folder = scratch / Path::FromUtf8(each.comes) / "BBS";
        ASSERT_TRUE(MakeLink(folder / "B0000002.NTD", secret));
        ASSERT_EQ(::link(secret.Native().c_str(), (folder / "B0000003.NTD").Native().c_str()), 0);
        for (const char* name : each.names) {
            const std::string note = root + name + "B000000";
            SCOPED_TRACE(std::string("set as ") + each.setting + ", read as " + note);
            EXPECT_EQ(ReadFile(Path::FromUtf8(note + "2.NTD")).Error().Code(), ELOOP);
            EXPECT_EQ(ReadFile(Path::FromUtf8(note + "3.NTD")).Error().Code(), EMLINK);
            EXPECT_EQ(File::Open(Path::FromUtf8(note + "3.NTD"), File::Mode::Update).Error().Code(), EMLINK);
            EXPECT_EQ(*ReadText(Path::FromUtf8(note + "1.NTD")), "NOTE");
        }
    }
    SetSharedFolders({});
    EXPECT_EQ(*ReadText(secret), "secret");
}

// A shared folder known by its real path may go, as a mount does, and a link come in its place: whether it was there
// from the start, came later in another case or is spelt through a link to it, nothing is then read or written
// through that link.
TEST(Beneath, ASharedFolderThatGoesAndComesBackAsALinkLeadsNowhere) {
    const kit::ScratchFolder scratch;
    const Path secret = scratch.Put("home/PASSWORD.TXT", "secret");
    ASSERT_TRUE(MakeFolders(scratch / "a/share") && MakeFolder(scratch / "b") && MakeFolders(scratch / "c/share"));
    ASSERT_TRUE(MakeFolder(scratch / "aliases") && MakeLink(scratch / "aliases/c", scratch / "c/share"));
    const std::string root = scratch.Root().Native();
    SetSharedFolders({Path::FromUtf8(root + "/a/share"), Path::FromUtf8(root + "/b/SHARE"),
                      Path::FromUtf8(root + "/aliases//./c/")});
    const std::pair<const char*, std::vector<const char*>> cases[] = {
        {"a/share", {"/a/share/", "/a/SHARE/"}},
        {"b/share", {"/b/SHARE/", "/b/share/"}},
        {"c/share", {"/aliases/c/", "/aliases//./c/", "/c/share/"}}};
    for (const auto& [folder, names] : cases) {
        SCOPED_TRACE(folder);
        const Path spelt = scratch / Path::FromUtf8(folder);
        scratch.Put(Path::FromUtf8(folder) / "N.NTD", "NOTE");
        EXPECT_EQ(ReadText(spelt / "N.NTD").ValueOr({}), "NOTE") << "known";
        ASSERT_TRUE(RemoveTree(spelt) && MakeLink(spelt, secret.Parent()));
        for (const char* name : names) {
            EXPECT_EQ(ReadFile(Path::FromUtf8(root + name + "PASSWORD.TXT")).Error().Code(), ELOOP) << name;
            EXPECT_FALSE(ReplaceFile(Path::FromUtf8(root + name + "PLACED.TXT"), Sjis("placed"))) << name;
        }
        EXPECT_FALSE(Exists(secret.Parent() / "PLACED.TXT"));
        ASSERT_TRUE(RemoveFile(spelt));
    }
    SetSharedFolders({});
}

// A pupil may swap a folder for a link at any moment, also between the check of a change and the change itself: what
// is made, replaced or removed then stays in the folder that was reached, never where the link leads.
TEST(Beneath, AFolderSwappedForALinkDuringAChangeLeadsNowhere) {
    struct Case {
        const char* name;
        DiskStep swapAt;
        std::function<Status(const Path& mail)> change;
        const char* left;  ///< What the change leaves in the folder that was swapped away.
    };
    const Case cases[] = {
        {"replace", DiskStep::Create, [](const Path& mail) { return ReplaceFile(mail / "R0000001.NTD", "mine"); },
         "R0000001.NTD"},
        {"make anew", DiskStep::Create, [](const Path& mail) { return ReplaceFile(mail / "R0000002.NTD", "mine"); },
         "R0000002.NTD"},
        {"remove", DiskStep::Remove, [](const Path& mail) { return RemoveFile(mail / "R0000001.NTD"); }, nullptr},
        {"make a folder", DiskStep::MakeFolder, [](const Path& mail) { return MakeFolder(mail / "M000002"); },
         "M000002"},
        {"move in", DiskStep::Rename,
         [](const Path& mail) {
             return MoveFile(mail.Parent() / "R0000003.NTD", mail / "R0000003.NTD", IfExists::Fail);
         },
         "R0000003.NTD"},
        {"move out", DiskStep::Rename,
         [](const Path& mail) { return MoveFile(mail / "R0000001.NTD", mail.Parent() / "R0000001.NTD"); }, nullptr},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const kit::ScratchFolder scratch;
        const Path home = scratch / "home/U800001";
        const Path secret = scratch.Put("home/U800001/PASSWORD.TXT", "secret");
        scratch.Put("home/U800001/R0000001.NTD", "teacher's");
        scratch.Put("share/MAIL/R0000001.NTD", "NOTE");
        scratch.Put("share/R0000003.NTD", "NOTE");
        const Path mail = scratch / "share/MAIL";
        const Path away = scratch / "share/MAIL.away";
        const auto entries = [&] {
            const auto listing = std::filesystem::directory_iterator(home.Native());
            return std::distance(std::filesystem::begin(listing), std::filesystem::end(listing));
        };
        bool swapped = false;
        std::ptrdiff_t most = entries();
        SetSharedFolders({scratch / "share"});
        SetDiskGuard([&](DiskStep step, const std::string&) {
            if (!swapped && step == each.swapAt) {
                swapped = ::rename(mail.Native().c_str(), away.Native().c_str()) == 0 &&
                          ::symlink(home.Native().c_str(), mail.Native().c_str()) == 0;
            }
            most = std::max(most, entries());
            return Status();
        });
        const Status changed = each.change(mail);
        SetDiskGuard({});
        SetSharedFolders({});

        ASSERT_TRUE(swapped);
        EXPECT_TRUE(changed);
        EXPECT_EQ(most, 2) << "nothing ever appeared where the link leads";
        EXPECT_EQ(entries(), 2);
        EXPECT_EQ(*ReadText(secret), "secret");
        EXPECT_EQ(*ReadText(home / "R0000001.NTD"), "teacher's");
        const bool movesOut = std::string_view(each.name) == "move out";
        EXPECT_EQ(Exists(away / "R0000001.NTD"), each.swapAt != DiskStep::Remove && !movesOut)
            << "taken from the folder reached";
        EXPECT_EQ(Exists(scratch / "share/R0000001.NTD"), movesOut) << "the note itself was moved";
        if (each.left) {
            EXPECT_TRUE(Exists(away / Path::FromUtf8(each.left)));
        }
    }
}

// A link replaced by a file gives the new file none of its target's owner or mode.
TEST(Beneath, AReplacedLinkGivesItsTargetsModeToNothing) {
    const kit::ScratchFolder scratch;
    const Path secret = scratch.Put("home/PASSWORD.TXT", "secret");
    ASSERT_EQ(::chmod(secret.Native().c_str(), 0604), 0);
    const Path linked = scratch / "share/B0000001.NTD";
    ASSERT_TRUE(MakeFolder(scratch / "share"));
    ASSERT_TRUE(MakeLink(linked, secret));
    SetSharedFolders({scratch / "share"});
    ASSERT_TRUE(ReplaceFile(linked, "replaced"));
    ASSERT_TRUE(ReplaceFile(scratch / "share/B0000002.NTD", "made"));
    SetSharedFolders({});
    struct stat replaced {};
    struct stat made {};
    ASSERT_EQ(::lstat(linked.Native().c_str(), &replaced), 0);
    ASSERT_EQ(::lstat((scratch / "share/B0000002.NTD").Native().c_str(), &made), 0);
    EXPECT_TRUE(S_ISREG(replaced.st_mode));
    EXPECT_EQ(replaced.st_mode & 07777, made.st_mode & 07777) << "the mode of a file made anew";
    EXPECT_EQ(*ReadText(secret), "secret");
}

}  // namespace
}  // namespace kuralim
