#include "base/path.h"

#include <gmock/gmock.h>

#include "base/files.h"
#include "base/format.h"
#include "kit/places.h"

namespace kuralim {
namespace {

TEST(Path, FindsAFileWhateverItsCaseAndSeparators) {
    const kit::ScratchFolder folder;
    folder.Put("DB/発表/C0001000.NTD", "note");
    const Path asked = folder / Sjis("db\\発表\\c0001000.ntd");

    EXPECT_EQ(asked.Native(), folder.Root().Utf8() + "/DB/発表/C0001000.NTD");
    ASSERT_TRUE(ReplaceFile(asked, "new"));
    EXPECT_EQ(ListFiles(folder / "DB\\発表").size(), 1U) << "a second spelling was created";
}

TEST(Path, FindsAnotherSpellingInALargeFolderToo) {
    const kit::ScratchFolder folder;
    for (int i = 0; i < 2000; ++i) {
        ASSERT_TRUE(AppendToFile(folder / Format("c%07d.NtD", i), "x"));
    }
    ASSERT_TRUE(AppendToFile(folder / "plAN.nTd", "x"));
    EXPECT_EQ(Path::FromUtf8((folder / "C0000599.nTd").Native()).Name(), "c0000599.NtD");
    EXPECT_FALSE(Exists(folder / "C0002000.NTD"));
    // Names of more letters than a note's, looked for in each spelling rather than by listing the folder.
    EXPECT_EQ(Path::FromUtf8((folder / "PLAN.NTD").Native()).Name(), "plAN.nTd");
    EXPECT_FALSE(Exists(folder / "UPLOAD.NTD"));
}

TEST(Path, AKnownNameIsTakenAsGivenAndItsFolderStillFound) {
    const kit::ScratchFolder folder;
    folder.Put("DB/b0000001.hdr", "header");
    const Path asked = folder / Sjis("db\\B0000001.HDR");
    const std::string folderOnDisk = folder.Root().Utf8() + "/DB/";

    EXPECT_EQ(asked.Native(), folderOnDisk + "b0000001.hdr");
    const Path known = asked.Known();
    EXPECT_EQ(known.Native(), folderOnDisk + "B0000001.HDR");
    EXPECT_EQ(known, asked);
    EXPECT_EQ(known.Text(), asked.Text());
    EXPECT_EQ(known.WithExtension(".hdr").Native(), folderOnDisk + "b0000001.hdr") << "a path made from it looks again";
    EXPECT_EQ(Path("x.NML").Known().Native(), "x.NML");
}

TEST(Path, PrefersADriveMappedUnderTempAndNeverMakesOne) {
    const kit::TestPc pc;
    pc.home.Put("drives/A/NOTE.TXT", "floppy");
    EXPECT_EQ(*ReadText("a:\\note.txt"), "floppy");
    pc.temp.Put("drives/A/NOTE.TXT", "mapped");
    EXPECT_EQ(*ReadText("a:\\note.txt"), "mapped");
    EXPECT_TRUE(MakeFolders("B:\\NOTES").IsNotFound());
}

TEST(Path, TakesItselfApart) {
    struct Case {
        Path path;
        Path parent;
        Sjis stem;
        Sjis extension;
    };
    const Case cases[] = {{"DB\\発表\\ソ.ntd", "DB\\発表", "ソ", ".ntd"},
                          {"/srv/a.b/c/", "/srv/a.b", "c", ""},
                          {"/x", "/", "x", ""},
                          {"A:\\x.y.z", "A:\\", "x.y", ".z"},
                          {"A:\\", "A:\\", "", ""},
                          {"表", "", "表", ""}};
    for (const Case& one : cases) {
        EXPECT_EQ(one.path.Parent(), one.parent) << one.path;
        EXPECT_EQ(one.path.Stem(), one.stem) << one.path;
        EXPECT_EQ(one.path.Extension(), one.extension) << one.path;
    }
    EXPECT_EQ((Path("DB") / "発表" / "x").Text(), "DB\\発表\\x");
    EXPECT_EQ(Path("/a.b/c").WithExtension(".BNT"), "/a.b/c.BNT");
    EXPECT_TRUE(Path("/srv/Notes\\a").IsWithin("/srv/notes/"));
    EXPECT_FALSE(Path("/srv/notes/../x").IsWithin("/srv/notes"));
}

TEST(Path, RecognisesNamesThatCouldLeadElsewhere) {
    for (const Sjis& name : std::vector<Sjis>{"", ".", "..", "a..b", "a¥b", "a\\b", "a/b", "A:", "a\nb"}) {
        EXPECT_FALSE(IsPlainName(name)) << name;
    }
    EXPECT_TRUE(IsPlainName("発表ソフト.NTD"));
    for (const Sjis& text : std::vector<Sjis>{"..\\x", "a/../../x", "\\x", "/x", "C:x"}) {
        EXPECT_FALSE(IsSafeRelativePath(text)) << text;
    }
    EXPECT_TRUE(IsSafeRelativePath("発表\\表..NTD"));
}

TEST(Path, MatchesWildcardsByCharacters) {
    EXPECT_TRUE(MatchesWildcard("kn表1.tmp.TMP", "KN?1*.tmp"));
    EXPECT_TRUE(MatchesWildcard("README", "*.*"));
    EXPECT_FALSE(MatchesWildcard("a.ntdx", "*.NTD"));
}

}  // namespace
}  // namespace kuralim
