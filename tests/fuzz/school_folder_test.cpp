#include "fuzz/server/school_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <gmock/gmock.h>

#include "kit/places.h"

namespace kuralim::fuzz {
namespace {

namespace fs = std::filesystem;

/// A folder held as a running fuzzer holds its school.
class Held {
public:
    explicit Held(const fs::path& folder) : m_descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (m_descriptor < 0 || ::flock(m_descriptor, LOCK_EX | LOCK_NB) != 0) {
            throw std::runtime_error("cannot lock " + folder.string());
        }
    }
    ~Held() { ::close(m_descriptor); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    int m_descriptor;
};

ino_t Inode(const fs::path& path) {
    struct stat about {};
    return ::lstat(path.c_str(), &about) == 0 ? about.st_ino : 0;
}

TEST(SchoolFolderTest, RemovesOnlyTheUnlockedSchoolsOfThisUser) {
    const kit::ScratchFolder scratch;
    const fs::path parent = scratch.Root().Native();
    const fs::path elsewhere = parent / "elsewhere";
    fs::create_directories(elsewhere);
    std::ofstream(elsewhere / "note.txt") << "kept";

    const fs::path stale = parent / "kuralim-fuzz-41";
    const fs::path held = parent / "kuralim-fuzz-42";
    const fs::path link = parent / "kuralim-fuzz-43";
    const fs::path others = parent / "kuralim-fuzz-44";
    const fs::path unlike = parent / "kuralim-fuzz-45x";
    const fs::path starting = parent / "kuralim-fuzz-46.abcdef";
    for (const fs::path& folder : {stale, held, others, unlike, starting}) {
        fs::create_directories(folder / "inside");
        std::ofstream(folder / "inside" / "file") << "bytes";
    }
    fs::create_directory_symlink(elsewhere, link);
    const bool anotherUser = kit::GiveToAnotherUser(Path::FromUtf8(others.string()));
    const Held lock(held);

    RemoveLeftOverSchools(parent);

    EXPECT_FALSE(fs::exists(fs::symlink_status(stale)));
    EXPECT_TRUE(fs::exists(held / "inside" / "file"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::exists(elsewhere / "note.txt"));
    EXPECT_TRUE(fs::exists(unlike / "inside" / "file"));
    EXPECT_TRUE(fs::exists(starting / "inside" / "file"));
    // Only root can give a folder away; for anyone else it is his own and goes.
    EXPECT_EQ(fs::exists(others), anotherUser);
}

TEST(SchoolFolderTest, TakesNoNameThatAFolderHolds) {
    const kit::ScratchFolder scratch;
    const fs::path parent = scratch.Root().Native();
    // Empty, as a school that another start has just emptied is, and held, so that the start leaves it be.
    const fs::path mine = parent / ("kuralim-fuzz-" + std::to_string(::getpid()));
    fs::create_directory(mine);
    const ino_t before = Inode(mine);
    const Held lock(mine);

    const SchoolFolder school(parent);

    EXPECT_EQ(school.Native(), parent / ("kuralim-fuzz-" + std::to_string(::getpid()) + "1"));
    EXPECT_TRUE(fs::is_directory(school.Native()));
    EXPECT_EQ(Inode(mine), before);
    EXPECT_NE(Inode(school.Native()), before);
}

}  // namespace
}  // namespace kuralim::fuzz
