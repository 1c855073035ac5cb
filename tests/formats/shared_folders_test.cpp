#include "formats/shared_folders.h"

#include <gmock/gmock.h>

#include "kit/places.h"

namespace kuralim {
namespace {

// The teachers' programs read the server's paths file and the client's settings; a folder that either names as one
// that classroom accounts write must be guarded.
TEST(SharedFolders, AreTheNoteFoldersOfTheSchoolAndOfThisPcAndTheEveryonesFolder) {
    const kit::ScratchFolder programs;
    programs.Put("NOTESYS.INI",
                 "[System]\r\nKuralimPath=/school/data\r\nNetworkPath=/school/net\r\n"
                 "NoteDataPath=/school/notes\r\nHomePath=/school/home\r\n");
    programs.Put("KRDESKCL.INI",
                 "[Config]\r\nNetworkPath=/pc/net\r\nNoteDataPath=/pc/notes\r\n"
                 "[Editer]\r\nObjectLibPath=/pc/everyone\r\n");
    EXPECT_THAT(FindSharedFolders(programs.Root()),
                testing::ElementsAre(Path("/school/net"), Path("/school/notes"), Path("/pc/net"), Path("/pc/notes"),
                                     Path("/pc/everyone")));
    const kit::ScratchFolder nothing;
    EXPECT_THAT(FindSharedFolders(nothing.Root()), testing::IsEmpty());
}

}  // namespace
}  // namespace kuralim
