#include "formats/leftovers.h"

#include <gmock/gmock.h>
#include <sys/stat.h>

#include "base/files.h"
#include "kit/places.h"

namespace kuralim {
namespace {

// Where users share TEMP, another may have made the folder of set-aside notes first and put a note of his in it: the
// pupil's working copy is not moved into his folder, and his note is not offered as the pupil's.
TEST(Leftovers, AreSetAsideOnlyInAFolderOfTheUsersOwn) {
    for (const bool his : {false, true}) {
        SCOPED_TRACE(his ? "his folder" : "none yet");
        const kit::TestPc pc;
        const Path aside = pc.temp / "LEFTOVER";
        if (his) {
            ASSERT_EQ(::mkdir(aside.Native().c_str(), 0777) + ::chmod(aside.Native().c_str(), 0777), 0);
            ASSERT_EQ(::mkdir((aside / "000001").Native().c_str(), 0777), 0);
            ASSERT_TRUE(ReplaceFile(aside / "000001/KNH1000.TMP", "his") &&
                        ReplaceFile(aside / "000001/KNT1100.TMP", "his"));
            if (!kit::GiveToAnotherUser(aside)) {
                continue;  // only root can
            }
        }
        pc.temp.Put("KNH1000.TMP", "header");
        pc.temp.Put("KNT1100.TMP", "page");
        EXPECT_EQ(SetLeftoverAside(pc.temp.Root()).Ok(), !his);
        const std::vector<Leftover> found = FindLeftovers(pc.temp.Root());
        ASSERT_EQ(found.size(), 1U);
        EXPECT_EQ(ReadText(found[0].HeaderFile()).ValueOr({}), "header");
        EXPECT_EQ(found[0].folder, his ? pc.temp.Root() : aside / "000001");
        if (his) {
            EXPECT_EQ(ListSubfolders(aside).size(), 1U);
            EXPECT_EQ(ListFiles(aside / "000001").size(), 2U);
        }
    }
}

}  // namespace
}  // namespace kuralim
