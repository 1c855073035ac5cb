#include "base/beneath.h"
#include "base/files.h"
#include "kit/figures.h"
#include "kit/places.h"

using namespace kuralim;

// What the guard of the shared folders adds to a read, which every note, picture and record there goes through.
int main() {
    constexpr int kReads = 20'000;
    const kit::ScratchFolder folder;
    const Path note = folder.Put("share/BBS/B0000001/B0000001.NTD", "NOTE" + Sjis::FromBytes(Bytes(252, 0x20)));
    const Path outside = folder.Put("home/U000001/CONTEXT.INI", "[Config]\r\n");
    bench::Require(MakeLink(folder / "alias", folder / "share").Ok(), "the alias is made");
    const Path aliased = folder / "alias/BBS/B0000001/B0000001.NTD";

    const auto microsecondsEach = [](const Path& path) {
        const auto many = [&] {
            for (int i = 0; i < kReads; ++i) {
                bench::Require(ReadFile(path, 256).Ok(), "the file is read");
            }
        };
        return bench::Milliseconds(many, 5) * 1000 / kReads;
    };
    const double bare = microsecondsEach(note);
    SetSharedFolders({folder / "share", folder / "notes", folder / "everyone"});
    bench::ReportAgainst("Read a note's head below a shared folder", microsecondsEach(note), 2, "unguarded", bare,
                         "µs");
    bench::ReportAgainst("Read a file outside the shared folders", microsecondsEach(outside), 3, "unguarded", bare,
                         "µs");
    // Spelt otherwise than the setting, the name is walked one folder at a time.
    bench::ReportAgainst("Read a note's head through a link to its shared folder", microsecondsEach(aliased), 4,
                         "unguarded", bare, "µs");
    SetSharedFolders({folder / "alias", folder / "notes", folder / "everyone"});
    bench::ReportAgainst("The same where the setting names the folder through that link", microsecondsEach(aliased), 2,
                         "unguarded", bare, "µs");
    SetSharedFolders({});
}
