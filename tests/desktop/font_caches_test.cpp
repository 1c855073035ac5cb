#include <gmock/gmock.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "base/process.h"
#include "kit/places.h"

namespace kuralim {
namespace {

/// The family and file that fontconfig gives for `family`, under the configuration `file`.
std::string Match(const kit::ScratchFolder& scratch, const std::string& family, const std::string& file) {
    // A file of its own each time: what a program says is added to the end of its output.
    static int matches = 0;
    const Path output = scratch / Path::FromUtf8("match" + std::to_string(++matches) + ".txt");
    Result<Process> match = Process::Start("fc-match", {"-f", "%{family[0]}\n%{file}", family},
                                           {.environment = {{"FONTCONFIG_FILE", file}}, .output = output});
    if (!match || match->Wait() != 0) {
        return {};
    }
    std::stringstream said;
    said << std::ifstream(output.Native()).rdbuf();
    return said.str();
}

/// Rescans `folder` of fonts with `room` bytes of address space, under this PC's configuration: true where it ended
/// well.
bool RescanShortOfMemory(const std::string& folder, std::size_t room) {
    Result<Process> rescan =
        Process::Start("prlimit", {"--as=" + std::to_string(room), "fc-cache", "-f", folder}, {.output = "/dev/null"});
    return rescan && rescan->Wait() == 0;
}

TEST(FontCaches, AProgramShortOfMemoryLeavesTheMachinesCachesAsTheyWere) {
    const kit::ScratchFolder scratch;
    const std::string machine = "/etc/fonts/fonts.conf";
    const char* set = std::getenv("FONTCONFIG_FILE");
    const std::string ours = set != nullptr ? set : machine;
    const std::string before = Match(scratch, "Ume Gothic", machine);
    ASSERT_THAT(before, testing::StartsWith("Ume Gothic\n"));
    const std::string file = before.substr(before.find('\n') + 1);
    const std::string folder = file.substr(0, file.rfind('/'));

    // Fontconfig takes a cache it cannot map for none, finds no font it cannot open, and writes that down.
    bool emptied = false;
    for (std::size_t room = 4 << 20; room <= 24 << 20 && !emptied; room += 1 << 20) {
        emptied = RescanShortOfMemory(folder, room) && !Match(scratch, "Ume Gothic", ours).starts_with("Ume Gothic\n");
    }
    if (!emptied) {
        GTEST_SKIP() << "fontconfig here writes no empty cache short of memory";
    }
    const std::string after = Match(scratch, "Ume Gothic", machine);
    if (after != before) {
        // Put back what the machine had.
        Process::Start("fc-cache", {"-f", folder}, {.output = "/dev/null"})->Wait();
    }
    EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace kuralim
