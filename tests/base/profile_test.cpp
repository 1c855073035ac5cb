#include "base/profile.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <new>
#include <thread>

#include "base/cp932.h"
#include "base/descriptor.h"
#include "base/files.h"
#include "base/format.h"
#include "base/native.h"
#include "base/process.h"
#include "kit/failing_disk.h"
#include "kit/failing_memory.h"
#include "kit/places.h"
#include "kit/run_of_its_own.h"
#include "kit/waiting.h"

namespace kuralim {
namespace {

using namespace std::chrono_literals;
using testing::Each;
using testing::ElementsAre;
using testing::HasSubstr;

TEST(IniText, ReadsLeniently) {
    const IniText ini = IniText::Parse(
        "; note\r\n [ Config ] \r\n port = \" 80 \" \r\nPORT=81\r\n;a=b\r\nEmpty=\r\n"
        "[ゾーン]\nMode=on\n[config]\nLate=1\n[ヂ]\nk=1");
    EXPECT_EQ(ini.Get("CONFIG", "Port"), " 80 ");
    // Blanks at one end only, and the end-of-file mark, still go before the name is looked up.
    for (const auto& [section, key] : {std::pair{" Config\t", "\tpORT "}, std::pair{"Config ", "port\t"},
                                       std::pair{"\tConfig", " port"}, std::pair{"Config\x1a", "\r\nport"}}) {
        EXPECT_EQ(ini.Get(Sjis::FromBytes(section), Sjis::FromBytes(key)), " 80 ") << section << key;
    }
    EXPECT_EQ(ini.Get("ア", "k"), "");  // ヂ ends in the byte of "a", ア in that of "A".
    EXPECT_EQ(ini.Get("Config", "Empty", "fallback"), "");
    EXPECT_EQ(ini.GetInt("Config", "Empty", 7), 7);
    EXPECT_TRUE(ini.IsOn("ゾーン", "mode"));  // ゾ ends in the byte of "]".
    EXPECT_THAT(ini.Sections(), ElementsAre("Config", "ゾーン", "ヂ"));
    EXPECT_THAT(ini.Keys("Config"), ElementsAre("port", "Empty"));
}

TEST(IniText, ChangesOnlyWhatIsAsked) {
    IniText ini =
        IniText::Parse("; note\n[A]\r\nKeep = 1\r\nOld=1\r\nGone=1\r\ngone=2\r\n\r\n[B]\r\nx=1\r\n[C]\r\nodd line");
    ini.Set("a", "OLD", "2");
    ini.Set("A", "New", "one\r\n[Forged]");
    ini.Remove("A", "Gone");
    ini.RemoveSection("b");
    ini.SetSection("D", {{"k", "v"}});
    EXPECT_FALSE(ini.Set("A", "k=v", "x"));
    EXPECT_FALSE(ini.Set("A]\n[B", "k", "x"));
    EXPECT_EQ(ini.Text(),
              "; note\n[A]\r\nKeep = 1\r\nOld=2\r\nNew=one  [Forged]\r\n\r\n[C]\r\nodd line\r\n[D]\r\nk=v\r\n");
}

TEST(IniText, TakesOnlyNamesThatReadBackAsThemselves) {
    // ‐ ends in the byte of "]", 表 in that of "\"; "ｱ" is one byte, and a lone lead byte would swallow the "]".
    for (const auto& [name, good] : std::initializer_list<std::pair<Sjis, bool>>{
             {"N0001", true},
             {" N0001 ", true},
             {"a‐b", true},
             {"表", true},
             {"ｱ", true},
             {"", false},
             {";N", false},
             {"a=b", false},
             {"a[b", false},
             {"a]b", false},
             {"a\tb", false},
             {"表=", false},
             {Sjis::FromBytes("a\x81"), false},
         }) {
        IniText ini;
        EXPECT_EQ(ini.Set("S", name, "1"), good) << name.Utf8();
        EXPECT_EQ(ini.Set(name, "k", "1"), good) << name.Utf8();
        if (good) {
            const IniText again = IniText::Parse(ini.Text());
            EXPECT_EQ(again.Get("S", name), "1") << name.Utf8();
            EXPECT_EQ(again.Get(name, "k"), "1") << name.Utf8();
        }
    }
}

TEST(IniText, ASetThatChangesNoByteIsNoChange) {
    struct Case {
        const char* line;
        const char* value;
        const char* written;
    };
    for (const Case& each : std::initializer_list<Case>{
             {"k=v\r\n", "v", "k=v\r\n"},
             {"k=v\x01w\r\n", "v\x01w", "k=v w\r\n"},
             {"k=v w\r\n", "v\x01w", "k=v w\r\n"},
             {"k = v\r\n", "v", "k=v\r\n"},
             {"k=v\n", "v", "k=v\r\n"},
             {"k=v", "v", "k=v\r\n"},
             {"k=\"v\"\r\n", "\"v\"", "k=\"v\"\r\n"},
             {"k=v\r\n", "\"v\"", "k=\"v\"\r\n"},
             {"k=vv\r\n", "v", "k=v\r\n"},
         }) {
        IniText ini = IniText::Parse(Sjis::FromBytes(std::string("[S]\r\n") + each.line));
        const std::uint64_t before = ini.Revision();
        ASSERT_TRUE(ini.Set("S", "K", Sjis::FromBytes(each.value)));
        const std::string expected = std::string("[S]\r\n") + each.written;
        EXPECT_EQ(ini.Text().Raw(), expected) << each.line;
        EXPECT_EQ(ini.Revision() != before, expected != std::string("[S]\r\n") + each.line) << each.line;
        EXPECT_EQ(ini.Get("S", "k"), IniText::Parse(Sjis::FromBytes(expected)).Get("S", "k")) << each.line;
    }
}

TEST(IniText, WritesAndComparesItsTextInWholePiecesWhateverTheLines) {
    // Lines shorter than a piece, one longer than two, and a file that ends on a piece's edge.
    constexpr std::size_t kPiece = 64 * 1024;
    const std::string longLine = "Long=" + std::string(2 * kPiece + 11, 'x') + "\r\n";
    for (const std::size_t lines : {std::size_t{0}, std::size_t{3}, std::size_t{5000}}) {
        std::string text = "[S]\r\n";
        for (std::size_t i = 0; i < lines; ++i) {
            text += Format("K%zu=やまだ%zu\r\n", i, i).Raw();
        }
        text += longLine;
        text.resize(lines == 3 ? 3 * kPiece - 2 : text.size(), 'y');
        text += "\r\n";
        const IniText ini = IniText::Parse(Sjis::FromBytes(text));
        std::vector<std::size_t> sizes;
        std::string written;
        ini.WriteText([&](std::string_view piece) {
            sizes.push_back(piece.size());
            written += piece;
        });
        EXPECT_EQ(written, text);
        ASSERT_FALSE(sizes.empty());
        for (std::size_t i = 0; i + 1 < sizes.size(); ++i) {
            EXPECT_EQ(sizes[i], kPiece) << "piece " << i << " of " << lines << " lines";
        }
        EXPECT_GT(sizes.back(), 0U);
        EXPECT_LE(sizes.back(), kPiece);
        std::string other = text;
        other[other.size() / 2] ^= 1;
        EXPECT_TRUE(ini.HasText(Sjis::FromBytes(text)));
        for (const std::string& unlike : {other, text + "\r\n", text.substr(0, text.size() - 1), std::string()}) {
            EXPECT_FALSE(ini.HasText(Sjis::FromBytes(unlike))) << unlike.size() << " bytes";
        }
    }
}

TEST(Profile, ParsesOnceAndNoticesEveryReplacement) {
    const kit::ScratchFolder folder;
    const Path file = folder.Put("A.INI", "[S]\r\nk=0\r\n");
    EXPECT_EQ(Profile(file).GetInt("S", "k", -1), 0);
    const std::uint64_t parses = Profile::ParseCount();
    EXPECT_EQ(Profile(file).GetInt("S", "k", -1), 0);
    EXPECT_EQ(Profile::ParseCount(), parses);

    for (int i = 1; i < 10; ++i) {
        ASSERT_TRUE(ReplaceFile(file, "[S]\r\nk=x\r\n"));
        ASSERT_TRUE(ReplaceFile(file, "[S]\r\nk=" + Sjis::Number(i) + "\r\n"));
        EXPECT_EQ(Profile(file).GetInt("S", "k"), i);
    }
    ASSERT_TRUE(RemoveFile(file));
    EXPECT_EQ(Profile(file).GetInt("S", "k", -1), -1);
}

TEST(Profile, AFailedChangeLeavesNoTrace) {
    const kit::ScratchFolder folder;
    const Profile old(folder.Put("OLD.INI", "[S]\r\nk=1\r\n"));
    const Profile missing(folder / "NEW.INI");
    {
        const kit::FailingDisk disk({.after = 2});
        EXPECT_TRUE(missing.Set("S", "k", "2").IsDiskFull());
        EXPECT_TRUE(old.Set("S", "k", "2").IsDiskFull());
    }
    EXPECT_TRUE(missing.Remove("S", "k"));
    EXPECT_EQ(old.Get("S", "k"), "1");
    EXPECT_FALSE(Exists(missing.FilePath()));
}

std::size_t OpenDescriptors() {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

// Each step of a change to a file that the cache holds failing in turn: the failure is told, the file stays whole, and
// neither the cache nor a descriptor keeps anything of the failed change.
TEST(Profile, AChangeFailingAtAnyStepKeepsTheLastWholeFileAndNoDescriptor) {
    const kit::ScratchFolder folder;
    const Profile profile(folder.Put("A.INI", "[S]\r\nk=1\r\n"));
    ASSERT_EQ(profile.Get("S", "k"), "1");
    const std::size_t open = OpenDescriptors();
    for (int after = 0, struck = 1; struck > 0; ++after) {
        struck = 0;
        for (const bool onlyOnce : {false, true}) {
            SCOPED_TRACE(std::to_string(after) + (onlyOnce ? " steps, then one fails" : " steps, then all fail"));
            Status changed;
            {
                const kit::FailingDisk disk({.after = after, .onlyOnce = onlyOnce});
                changed = profile.Set("S", "k", "2");
                struck += disk.Struck() ? 1 : 0;
                EXPECT_EQ(changed.IsDiskFull(), disk.Struck());
            }
            EXPECT_EQ(*ReadText(profile.FilePath()), changed ? "[S]\r\nk=2\r\n" : "[S]\r\nk=1\r\n");
            EXPECT_EQ(profile.Get("S", "k"), changed ? "2" : "1");
            ASSERT_TRUE(profile.Set("S", "k", "1"));
        }
    }
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(profile.Set("S", "k", Sjis::Number(i)));
    }
    EXPECT_EQ(Profile(profile.FilePath()).GetInt("S", "k"), 299);
    // The replaced files are closed on a thread of their own.
    EXPECT_TRUE(kit::WaitUntil([&] { return OpenDescriptors() <= open; })) << OpenDescriptors() << " against " << open;
}

// A lack of memory at any allocation of a change, before the file is read or after it is renamed into place: the
// change either throws, the file as it was, or is written and told so. A caller puts back what it took into a change
// that threw, such as a board's readings, and would count them twice. In a run of its own, the first changes also
// make what closes the replaced files and start its thread, which must not throw either.
void ChangesRunningOutOfMemoryAtAnyStep() {
    const kit::ScratchFolder folder;
    for (int after = 0, struck = 1; struck > 0; ++after) {
        SCOPED_TRACE(std::to_string(after) + " allocations, then none");
        // A file of its own each time, which no cache has seen yet.
        const Profile profile(folder.Put(Format("F%d.INI", after), "[S]\r\nk=1\r\n"));
        bool threw = false;
        {
            const kit::FailingAllocations shortOfMemory(after);
            try {
                EXPECT_TRUE(profile.Set("S", "k", "2"));
            } catch (const std::bad_alloc&) {
                threw = true;
            }
            struck = shortOfMemory.Struck() ? 1 : 0;
        }
        EXPECT_EQ(*ReadText(profile.FilePath()), threw ? "[S]\r\nk=1\r\n" : "[S]\r\nk=2\r\n");
        EXPECT_EQ(profile.Get("S", "k"), threw ? "1" : "2");
    }
}

TEST(Profile, AChangeThatRunsOutOfMemoryAtAnyStepThrowsOnlyWhileTheFileIsAsItWas) {
    if (!kit::FailingAllocations::kWorks) {
        GTEST_SKIP() << "a sanitizer's operator new stands in the kit's";
    }
    kit::InARunOfItsOwn(ChangesRunningOutOfMemoryAtAnyStep);
}

// A file that another program changed, read again short of memory at any allocation: whatever the read gave, the next
// one and the next change go from the new contents, never from those cached before, which a change would write back
// over the other program's.
TEST(Profile, AFileChangedElsewhereAndReadAgainShortOfMemoryIsNeverTakenForWhatWasCachedBefore) {
    if (!kit::FailingAllocations::kWorks) {
        GTEST_SKIP() << "a sanitizer's operator new stands in the kit's";
    }
    const kit::ScratchFolder folder;
    for (int after = 0, struck = 1; struck > 0; ++after) {
        SCOPED_TRACE(std::to_string(after) + " allocations, then none");
        const Profile profile(folder.Put(Format("F%d.INI", after), "[S]\r\nk=1\r\n"));
        ASSERT_EQ(profile.Get("S", "k"), "1");
        folder.Put(profile.FilePath().Leaf(), "[S]\r\nk=22\r\n");
        {
            const kit::FailingAllocations shortOfMemory(after);
            try {
                profile.Get("S", "k");
            } catch (const std::bad_alloc&) {
            }
            struck = shortOfMemory.Struck() ? 1 : 0;
        }
        EXPECT_EQ(profile.Get("S", "k"), "22");
        ASSERT_TRUE(profile.Set("S", "j", "3"));
        EXPECT_EQ(*ReadText(profile.FilePath()), "[S]\r\nk=22\r\nj=3\r\n");
    }
}

/// Three files changed together, in this order; each holds k=2 once its edit is in place.
struct ThreeTogether {
    ThreeTogether(const kit::ScratchFolder& folder, const Sjis& prefix) {
        for (int i = 0; i < 3; ++i) {
            files.emplace_back(folder.Put(prefix + Format("%d.INI", i), "[S]\r\nk=1\r\n"));
        }
    }
    Status Change(std::vector<bool>& inPlace) const {
        std::vector<ProfileEdit> edits;
        for (const Profile& file : files) {
            edits.push_back({file, [](IniText& ini) { ini.Set("S", "k", "2"); }});
        }
        return Profile::ChangeTogether(edits, &inPlace);
    }
    /// As the files hold it, and as a read through the cache finds it.
    std::vector<bool> Changed() const {
        std::vector<bool> changed;
        for (const Profile& file : files) {
            const bool isChanged = *ReadText(file.FilePath()) == "[S]\r\nk=2\r\n";
            EXPECT_EQ(file.Get("S", "k"), isChanged ? "2" : "1") << file.FilePath().Utf8();
            changed.push_back(isChanged);
        }
        return changed;
    }

    std::vector<Profile> files;
};

// Short of memory at any allocation, files changed together are all replaced, or the change throws while every one
// is as it was: a caller that takes a throw for nothing written would otherwise undo what a file already holds.
TEST(Profile, FilesChangedTogetherThatRunOutOfMemoryThrowOnlyWhileEveryOneIsAsItWas) {
    if (!kit::FailingAllocations::kWorks) {
        GTEST_SKIP() << "a sanitizer's operator new stands in the kit's";
    }
    const kit::ScratchFolder folder;
    int renamedAll = 0;
    for (int after = 0, struck = 1; struck > 0; ++after) {
        SCOPED_TRACE(std::to_string(after) + " allocations, then none");
        const ThreeTogether together(folder, Format("M%d-", after));
        std::vector<bool> inPlace;
        Status changed;
        bool threw = false;
        {
            const kit::FailingAllocations shortOfMemory(after);
            try {
                changed = together.Change(inPlace);
            } catch (const std::bad_alloc&) {
                threw = true;
            }
            struck = shortOfMemory.Struck() ? 1 : 0;
        }
        EXPECT_THAT(together.Changed(), Each(!threw));
        if (!threw) {
            EXPECT_TRUE(changed);
            EXPECT_THAT(inPlace, ElementsAre(true, true, true));
            ++renamedAll;
        }
    }
    EXPECT_GT(renamedAll, 0);
}

// Each step of the second file's replacement failing in turn, its rename too: the change is told as failed, and as
// having gone as far as the files show, the first one replaced where only the second's rename failed.
TEST(Profile, FilesChangedTogetherTellWhichHoldTheChangeWhereARenameFails) {
    const kit::ScratchFolder folder;
    bool firstAlone = false;
    for (int after = 0, struck = 1; struck > 0; ++after) {
        SCOPED_TRACE(std::to_string(after) + " steps of the second file, then one fails");
        const ThreeTogether together(folder, Format("D%d-", after));
        std::vector<bool> inPlace;
        Status changed;
        {
            const kit::FailingDisk disk(
                {.after = after, .onlyOnce = true, .within = Format("D%d-1.INI", after).Utf8()});
            changed = together.Change(inPlace);
            struck = disk.Struck() ? 1 : 0;
        }
        EXPECT_EQ(changed.Ok(), struck == 0);
        EXPECT_EQ(together.Changed(), inPlace);
        firstAlone = firstAlone || inPlace == std::vector<bool>{true, false, false};
    }
    EXPECT_TRUE(firstAlone);
}

/// A lack of memory as a file is first taken into the cache leaves the cache whole for every later file.
TEST(Profile, AFileThatRunsOutOfMemoryAsItIsFirstCachedLeavesTheCacheWhole) {
    if (!kit::FailingAllocations::kWorks) {
        GTEST_SKIP() << "a sanitizer's operator new stands in the kit's";
    }
    const kit::ScratchFolder folder;
    for (int after = 0, struck = 1; struck > 0; ++after) {
        SCOPED_TRACE(std::to_string(after) + " allocations, then none");
        const Path file = folder.Put(Format("F%d.INI", after), "[S]\r\nk=1\r\n");
        {
            const kit::FailingAllocations shortOfMemory(after);
            try {
                const Profile profile(file);
            } catch (const std::bad_alloc&) {
            }
            struck = shortOfMemory.Struck() ? 1 : 0;
        }
        EXPECT_EQ(Profile(file).Get("S", "k"), "1");
        EXPECT_EQ(Profile(folder.Put(Format("G%d.INI", after), "[S]\r\nk=2\r\n")).Get("S", "k"), "2");
    }
}

/// Files are closed on a thread of their own, which may not be able to start.
void ChangesWithoutRoomForThreads() {
    const kit::ScratchFolder folder;
    const Profile profile(folder.Put("A.INI", "[S]\r\nk=0\r\n"));
    {
        const kit::NoRoomForThreads noRoom;
        for (int i = 1; i <= 3; ++i) {
            EXPECT_TRUE(profile.Set("S", "k", Sjis::Number(i)));
            EXPECT_EQ(Profile(profile.FilePath()).GetInt("S", "k"), i);
        }
    }
    // With the room back the closing thread starts after all.
    EXPECT_TRUE(profile.Set("S", "k", "4"));
    EXPECT_EQ(*ReadText(profile.FilePath()), "[S]\r\nk=4\r\n");
}

TEST(Profile, ChangesAreWrittenWhereNoThreadCanStart) {
    kit::InARunShortOfAddressSpace(ChangesWithoutRoomForThreads);
}

/// How a change was written before it worked on the cached contents: the file parsed afresh, edited, written whole.
Sjis ReparsedAndEdited(const Path& file, const std::function<void(IniText&)>& edit) {
    IniText ini = IniText::Parse(*ReadText(file));
    edit(ini);
    return ini.Text();
}

ino_t InodeOf(const Path& file) {
    struct stat about {};
    return ::stat(file.Native().c_str(), &about) == 0 ? about.st_ino : 0;
}

TEST(Profile, AChangeToACachedFileWritesWhatAFreshParseWouldAndSeesOtherProgramsChanges) {
    using Edit = std::function<void(IniText&)>;
    enum class Before { Nothing, Replaced, AppendedInPlace, RewrittenInPlaceTimesKept, Read };
    struct Step {
        Before before;
        Edit edit;
    };
    const std::vector<Step> steps = {
        {Before::Nothing,
         [](IniText& ini) {
             ini.SetInt("BBS2", "End", 3);
             ini.Set("BBS2", "BBS0000003", "c,0,z");
         }},
        {Before::Nothing,
         [](IniText& ini) {
             ini.Remove("BBS2", "BBS0000001");
             ini.Set("BBS2", "DEL0000001", "a,0,x");
         }},
        {Before::Nothing, [](IniText& ini) { ini.Set("bbs2", "bbs0000002", "b"); }},
        {Before::Replaced, [](IniText& ini) { ini.Set("BBS2", "BBS0000004", ini.Get("Hand", "k")); }},
        {Before::AppendedInPlace, [](IniText& ini) { ini.Set("Hand", "k", ini.Get("Hand", "added") + "!"); }},
        {Before::RewrittenInPlaceTimesKept, [](IniText& ini) { ini.Set("Hand", "copy", "1"); }},
        {Before::Read,
         [](IniText& ini) {
             ini.SetSection("New", {{"a", "1"}, {"b", "2"}});
         }},
        {Before::Nothing,
         [](IniText& ini) {
             ini.SetSection("New", {{"a", "1"}, {"b", "2"}});
         }},
        {Before::Nothing, [](IniText& ini) { ini.RemoveSection("Other"); }},
        {Before::Nothing,
         [](IniText& ini) {
             ini.Remove("New", "b");
             ini.Set("New", "b", "2");
         }},
        {Before::Nothing, [](IniText& ini) { ini = IniText::Parse("[Whole]\r\nk=1\r\n"); }},
    };
    const kit::ScratchFolder folder;
    const Path file = folder.Put("B0001.INI",
                                 "; kept\n[BBS2]\r\nEnd=2\r\nBBS0000001 = \"a,0,x\"\r\nBBS0000002=b\r\n\r\n"
                                 "[Other]\r\nodd line\r\nk=v");
    const Profile board(file);
    ASSERT_TRUE(board.Change([](IniText&) {}));
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        std::shared_ptr<const IniText> held;
        switch (steps[i].before) {
        case Before::Nothing: break;
        case Before::Replaced: ASSERT_TRUE(ReplaceFile(file, *ReadText(file) + "[Hand]\r\nk=by hand\r\n")); break;
        case Before::AppendedInPlace: {
            std::FILE* stream = std::fopen(file.Native().c_str(), "ab");
            ASSERT_NE(stream, nullptr);
            std::fputs("added=in place\r\n", stream);
            std::fclose(stream);
            break;
        }
        case Before::RewrittenInPlaceTimesKept: {
            // As a copy over the share that keeps the file's size and dates does.
            struct stat was {};
            ASSERT_EQ(::stat(file.Native().c_str(), &was), 0);
            const std::string text = ReadText(file)->Raw();
            const auto at = text.find("by hand");
            ASSERT_NE(at, std::string::npos);
            std::FILE* stream = std::fopen(file.Native().c_str(), "r+b");
            ASSERT_NE(stream, nullptr);
            std::fseek(stream, static_cast<long>(at), SEEK_SET);
            std::fputs("BY HAND", stream);
            std::fclose(stream);
            const timespec times[2] = {was.st_atim, was.st_mtim};
            ASSERT_EQ(::utimensat(AT_FDCWD, file.Native().c_str(), times, 0), 0);
            EXPECT_EQ(board.Read()->Text(), IniText::Parse(*ReadText(file)).Text());
            break;
        }
        case Before::Read: held = board.Read(); break;
        }
        const Sjis was = *ReadText(file);
        const Sjis heldText = held ? held->Text() : Sjis();
        const Sjis expected = ReparsedAndEdited(file, steps[i].edit);
        const ino_t inode = InodeOf(file);
        const std::uint64_t parses = Profile::ParseCount();
        ASSERT_TRUE(board.Change(steps[i].edit));
        EXPECT_EQ(*ReadText(file), expected);
        // Only another program's change is read again, and a file left as it was is not replaced.
        EXPECT_EQ(Profile::ParseCount(),
                  parses + (steps[i].before == Before::Replaced || steps[i].before == Before::AppendedInPlace));
        EXPECT_EQ(InodeOf(file) == inode, expected == was);
        if (held) {
            EXPECT_EQ(held->Text(), heldText);
        }
        // The cache knows the file that it wrote, or kept, from any other.
        const std::uint64_t changed = Profile::ParseCount();
        EXPECT_EQ(board.Read()->Text(), expected);
        EXPECT_EQ(Profile::ParseCount(), changed);
    }
}

TEST(Profile, AChangeToABigFileReplacesItOnlyIfAByteDiffers) {
    using Edit = std::function<void(IniText&)>;
    // Over several pieces of the text, so that a difference far in comes after pieces that match.
    std::string text = "[S]\r\n";
    for (int i = 0; i < 8000; ++i) {
        text += Format("K%04d=やまだ%d\r\n", i, i).Raw();
    }
    const std::vector<std::pair<const char*, Edit>> edits = {
        {"set as it is", [](IniText& ini) { ini.Set("S", "K7999", "やまだ7999"); }},
        {"taken out and put back",
         [](IniText& ini) {
             ini.Remove("S", "K7999");
             ini.Set("S", "K7999", "やまだ7999");
         }},
        {"the last changed", [](IniText& ini) { ini.Set("S", "K7999", "x"); }},
        {"one in the middle changed", [](IniText& ini) { ini.Set("S", "K4000", "x"); }},
        {"the last taken out", [](IniText& ini) { ini.Remove("S", "K7999"); }},
        {"one added", [](IniText& ini) { ini.Set("S", "K8000", "x"); }},
        {"all taken out", [](IniText& ini) { ini.RemoveSection("S"); }},
    };
    const kit::ScratchFolder folder;
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        const Path file = folder.Put("BIG.INI", Sjis::FromBytes(text));
        const Profile big(file);
        ASSERT_EQ(big.Read()->Text().Raw(), text);
        struct stat was {};
        ASSERT_EQ(::stat(file.Native().c_str(), &was), 0);
        const Sjis expected = ReparsedAndEdited(file, edit);
        ASSERT_TRUE(big.Change(edit));
        struct stat now {};
        ASSERT_EQ(::stat(file.Native().c_str(), &now), 0);
        EXPECT_EQ(*ReadText(file), expected);
        const bool same = expected.Raw() == text;
        EXPECT_EQ(now.st_ino == was.st_ino, same);
        EXPECT_EQ(now.st_ctim.tv_sec == was.st_ctim.tv_sec && now.st_ctim.tv_nsec == was.st_ctim.tv_nsec, same);
        EXPECT_EQ(big.Read()->Text(), expected);
    }
}

TEST(Profile, ADamagedFileReadsAndChangesThroughTheCacheAsAfresh) {
    const std::string huge(300 * 1024, 'h');
    const std::string cases[] = {
        "[BBS2]\r\nEnd=2\r\nBBS0000001=a,0,x\r\nBBS00000",  // cut short
        std::string("[BBS2]\r\nEnd=2\r\nBBS0000001=a\0b\r\n\0\r\nk\0=v\r\n", 30),
        "[BBS2]\rEnd=2\rBBS0000001=a\r\n[Other]\rk=v\r",  // CR without LF
        "[BBS2]\r\nEnd=2\r\nBBS0000001=" + huge + "\r\n" + huge + "\r\n[" + huge,
        "\r\n\n[BBS2\r\n=\r\n[]\r\nEnd=2\r\n[BBS2]\r\nEnd=3\r\n",
    };
    const std::function<void(IniText&)> edits[] = {
        [](IniText& ini) { ini.Set("BBS2", "BBS0000003", "c,0,z"); },
        [](IniText& ini) { ini.SetInt("BBS2", "End", ini.GetInt("BBS2", "End") + 1); },
        [](IniText& ini) { ini.Remove("BBS2", "BBS0000001"); },
    };
    const kit::ScratchFolder folder;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Path file = folder.Put(Format("D%04d.INI", static_cast<int>(i)), AsBytes(cases[i]));
        const Profile profile(file);
        EXPECT_EQ(profile.Read()->Text(), IniText::Parse(*ReadText(file)).Text());
        for (const auto& edit : edits) {
            const Sjis expected = ReparsedAndEdited(file, edit);
            ASSERT_TRUE(profile.Change(edit));
            EXPECT_EQ(*ReadText(file), expected);
            EXPECT_EQ(profile.Read()->Text(), IniText::Parse(*ReadText(file)).Text());
        }
    }
}

TEST(Profile, AFileInDailyUseStaysParsedWhileThousandsOfOthersPassThrough) {
    constexpr int kOthers = 1200;
    const kit::ScratchFolder folder;
    const Path board = folder.Put("B0001.INI", "[BBS2]\r\nEnd=1\r\n");
    EXPECT_EQ(Profile(board).GetInt("BBS2", "End"), 1);
    const std::uint64_t parses = Profile::ParseCount();
    for (int i = 0; i < kOthers; ++i) {
        EXPECT_EQ(
            Profile(folder.Put(Format("U%06d.INI", i), "[Mail2]\r\nMailReceive=1\r\n")).GetInt("Mail2", "MailReceive"),
            1);
        EXPECT_EQ(Profile(board).GetInt("BBS2", "End"), 1);
    }
    EXPECT_EQ(Profile::ParseCount() - parses, static_cast<std::uint64_t>(kOthers));
}

TEST(Profile, BigFilesPassingThroughAreNotAllKeptParsed) {
    constexpr int kFiles = 16;
    std::string mails = "[ReceiveBox2]\r\n";
    for (int i = 1; mails.size() < 2 * 1024 * 1024; ++i) {
        mails += Format("MAIL%07d=S%07d,0,TOI 20261230 pupil042 READ\r\n", i, i).Raw();
    }
    const kit::ScratchFolder folder;
    std::vector<Path> boxes;
    for (int i = 0; i < kFiles; ++i) {
        boxes.push_back(folder.Put(Format("U%06d.INI", i), AsBytes(mails)));
        EXPECT_EQ(Profile(boxes.back()).Get("ReceiveBox2", "MAIL0000001"), "S0000001,0,TOI 20261230 pupil042 READ");
    }
    // The last few are still held; the first has made room for them.
    std::uint64_t parses = Profile::ParseCount();
    EXPECT_EQ(Profile(boxes.back()).GetInt("ReceiveBox2", "MAIL0000001"), 0);
    EXPECT_EQ(Profile::ParseCount(), parses);
    EXPECT_EQ(Profile(boxes.front()).Get("ReceiveBox2", "MAIL0000002"), "S0000002,0,TOI 20261230 pupil042 READ");
    EXPECT_EQ(Profile::ParseCount(), parses + 1);
}

TEST(Profile, TwoProcessesLoseNoneOfEachOthersChanges) {
    constexpr int kChanges = 1000;
    const kit::ScratchFolder folder;
    const Profile profile(folder / "SHARED.INI");
    const auto count = [&](const Sjis& key) {
        bool allWritten = true;
        for (int i = 0; i < kChanges; ++i) {
            allWritten &= profile.Change([&](IniText& ini) { ini.SetInt("S", key, ini.GetInt("S", key) + 1); }).Ok();
        }
        return allWritten;
    };
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(count("child") ? 0 : 1);
    }
    EXPECT_TRUE(count("parent"));
    int status = -1;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(profile.GetInt("S", "parent"), kChanges);
    EXPECT_EQ(profile.GetInt("S", "child"), kChanges);
}

TEST(Profile, ContentsInAReadersHandsNeverChangeAndAReadAfterAChangeSeesIt) {
    constexpr int kChanges = 300;
    const kit::ScratchFolder folder;
    const Profile profile(folder.Put("U0001.INI", "[S]\r\nEnd=0\r\n"));
    std::atomic<int> written = 0;
    std::atomic<bool> done = false;
    // The changes take over the parsed contents whenever nobody holds them, so a reader that has just let go of
    // them must be done with them.
    std::thread reader([&] {
        int seen = 0;
        while (!done) {
            const int before = written;
            const std::shared_ptr<const IniText> contents = profile.Read();
            const int end = contents->GetInt("S", "End");
            EXPECT_GE(end, before) << "a stale read";
            EXPECT_GE(end, seen);
            EXPECT_EQ(contents->Sections().size(), static_cast<std::size_t>(end + 1));
            EXPECT_EQ(contents->GetInt("S", "End"), end) << "changed under the reader";
            seen = end;
        }
    });
    for (int i = 1; i <= kChanges; ++i) {
        EXPECT_TRUE(profile.Change([&](IniText& ini) {
            ini.SetInt("S", "End", i);
            ini.Set(Format("S%d", i), "k", "v");
        }));
        written = i;
    }
    done = true;
    reader.join();
    EXPECT_EQ(profile.GetInt("S", "End"), kChanges);
}

TEST(Profile, AKillAtAnyMomentOfAChangeLeavesTheLastWholeFile) {
    constexpr int kKills = 20;
    const kit::ScratchFolder folder;
    const Path file = folder.Put("B0001.INI", "[BBS2]\r\nEnd=0\r\n");
    const Profile board(file);
    ASSERT_EQ(board.GetInt("BBS2", "End"), 0);
    // Each post its own, so that one written over another shows.
    const auto body = [](int post) { return Format("%07d", post) + Sjis::Repeat('x', 2000); };
    int acknowledged = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE(kill);
        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipe[0]);
            for (;;) {
                int post = 0;
                const Status changed = Profile(file).Change([&](IniText& ini) {
                    post = ini.GetInt("BBS2", "End") + 1;
                    ini.Set("BBS2", Format("BBS%07d", post), body(post));
                    ini.SetInt("BBS2", "End", post);
                });
                // Told only once the change has been made whole.
                if (changed.Ok() && ::write(pipe[1], &post, sizeof post) != sizeof post) {
                    ::_exit(1);
                }
            }
        }
        ::close(pipe[1]);
        const Descriptor told(pipe[0]);
        // Every round makes at least one change, however slow the machine, and then the kill lands at some moment of
        // a later one, at moments spread over a few changes of a file that grows to a few hundred kilobytes.
        pollfd first{.fd = told.Number(), .events = POLLIN, .revents = 0};
        const bool changed =
            ::poll(&first, 1, static_cast<int>(kit::kPatience / 1ms)) == 1 && (first.revents & POLLIN) != 0;
        if (changed) {
            ::usleep(static_cast<useconds_t>(kill * 1500));
        }
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ASSERT_TRUE(changed) << "the child makes no change";
        for (int post = 0; ::read(told.Number(), &post, sizeof post) == sizeof post;) {
            ASSERT_EQ(post, acknowledged + 1) << "a change made twice or lost";
            acknowledged = post;
        }
        const Sjis text = *ReadText(file);
        const IniText fresh = IniText::Parse(text);
        const int end = fresh.GetInt("BBS2", "End");
        // The kill may have come after a change was made and before it was told.
        EXPECT_TRUE(end == acknowledged || end == acknowledged + 1) << end << " after " << acknowledged;
        acknowledged = end;
        for (int post = 1; post <= end; ++post) {
            ASSERT_EQ(fresh.Get("BBS2", Format("BBS%07d", post)), body(post)) << post;
        }
        EXPECT_EQ(fresh.Keys("BBS2").size(), static_cast<std::size_t>(end + 1)) << "a post there twice";
        EXPECT_TRUE(text.Raw().ends_with("\r\n"));
        EXPECT_EQ(board.Read()->Text(), fresh.Text());
    }
    // What a kill leaves beside the file is only ever a replacement's own, which the server sweeps away.
    for (const auto& entry : std::filesystem::directory_iterator(folder.Root().Native())) {
        const std::string name = entry.path().filename().native();
        EXPECT_TRUE(name == "B0001.INI" || name.starts_with(native::kReplacementPrefix)) << name;
    }
}

TEST(Cp932, TellsUtf8AndUnreadableBytesFromJapaneseText) {
    const struct {
        std::string bytes;
        std::optional<std::size_t> foreign;
    } cases[] = {
        {"[System]\r\nSchoolName=" + Sjis("わたしたちの学校　ｶﾞｯｺｳ 髙橋①～").Raw() + "\r\n", std::nullopt},
        // Kanji whose first byte could begin UTF-8, and the user-defined area.
        {Sjis("漢字塾拓").Raw() + "\xF0\x40", std::nullopt},
        {"Name=\xE3\x82\x8F\xE3\x81\x9F\r\n", 5},  // わた in UTF-8 reads as CP932 too
        {"Name=\xE5\xAD\xA6\r\n", 5},              // 学 in UTF-8
        // わた reads as CP932, and only the wide blank on the next line does not: the UTF-8 begins with わ.
        {"A=\xE3\x82\x8F\xE3\x81\x9F\r\nB=\xE3\x80\x80\r\n", 2},
        {"\xEF\xBB\xBF[System]\r\n", 0},  // the mark some editors put first
        {"a=\x80\r\n", 2},
        {"a=" + Sjis("表").Raw() + "\xFD", 4},
        {"a=\x82\r\n", 2},  // half a character
    };
    for (const auto& each : cases) {
        EXPECT_EQ(FindNotCp932(each.bytes), each.foreign) << each.bytes;
    }
}

TEST(Profile, AHandEditedSettingsFileInUtf8StopsTheProgramAndSaysHowToConvertIt) {
    const kit::ScratchFolder folder;
    const std::string utf8 = "[System]\r\nSchoolName=わたしたちの学校\r\n";
    const Path settings = folder.Put("NOTESYS.INI", AsBytes(utf8));
    ::chmod(settings.Native().c_str(), 0640);
    const Path message = folder / "message";
    Profile::CheckEncodingOf({"notesys.ini"});
    const auto tellToFile = [&] {
        Profile::OnMisencodedSettings(
            [&](const std::string& text) { ASSERT_TRUE(ReplaceFile(message, AsBytes(text))); });
    };
    EXPECT_EXIT((tellToFile(), Profile(settings).Get("System", "SchoolName")), testing::ExitedWithCode(1), "");
    const std::string told(AsChars(ReadFile(message).ValueOr({})));
    EXPECT_THAT(told, HasSubstr(settings.Utf8() + " の 2 行目"));
    EXPECT_EXIT((tellToFile(), Profile(settings).Set("System", "City", "x").Ignore()), testing::ExitedWithCode(1), "");
    // Other INI files hold what users typed, and are never the administrator's to mend.
    EXPECT_EQ(Profile(folder.Put("B0001.INI", AsBytes(utf8))).Get("System", "SchoolName").Raw(), "わたしたちの学校");

    const std::string command = told.substr(told.find("iconv"), told.rfind('\n') - told.find("iconv"));
    Result<Process> converted = Process::Start("/bin/sh", {"-c", command});
    ASSERT_TRUE(converted.Ok());
    ASSERT_EQ(converted->Wait(), 0) << command;
    EXPECT_EQ(Profile(settings).Get("System", "SchoolName"), "わたしたちの学校");
    struct stat about {};
    ASSERT_EQ(::stat(settings.Native().c_str(), &about), 0);
    EXPECT_EQ(about.st_mode & 0777, 0640U);
    EXPECT_EQ(ListFiles(folder.Root()).size(), 3U) << "no converted copy is left";

    // Where iconv fails on a character that CP932 lacks, the file stays as it was, and no part of a copy beside it.
    const std::string lacking = "[System]\r\nSchoolName=わたしたちの学校\r\nSchoolTel=🍎\r\n";
    ASSERT_TRUE(ReplaceFile(settings, AsBytes(lacking)));
    Result<Process> failed = Process::Start("/bin/sh", {"-c", command});
    ASSERT_TRUE(failed.Ok());
    failed->Wait();
    EXPECT_EQ(std::string(AsChars(ReadFile(settings).ValueOr({}))), lacking);
    EXPECT_EQ(ListFiles(folder.Root()).size(), 3U) << "no converted copy is left";
}

}  // namespace
}  // namespace kuralim
