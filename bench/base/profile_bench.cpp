#include <sys/stat.h>

#include "base/files.h"
#include "base/format.h"
#include "base/places.h"
#include "base/profile.h"
#include "kit/bare_replacement.h"
#include "kit/figures.h"
#include "kit/places.h"

using namespace kuralim;

int main() {
    constexpr int kReads = 100'000;
    Sjis text;
    for (int member = 0; text.size() < 1024 * 1024; ++member) {
        text += Format("[Member %d]\r\nName=やまだ たろう\r\nNumber=%d\r\n", member, member);
    }
    const kit::ScratchFolder folder;
    const Profile profile(folder.Put("LARGE.INI", text));
    const std::string name = profile.FilePath().Native();
    bench::Require(profile.GetInt("Member 9000", "Number") == 9000, "reading the key");

    const auto microsecondsEach = [](const auto& work) {
        const auto many = [&] {
            for (int i = 0; i < kReads; ++i) {
                work();
            }
        };
        return bench::Milliseconds(many, 5) * 1000 / kReads;
    };
    const std::uint64_t parses = Profile::ParseCount();
    struct stat about {};
    bench::ReportAgainst("Read a key of an unchanged 1 MB INI file",
                         microsecondsEach([&] { profile.Get("Member 9000", "Number"); }), 3, "stat",
                         microsecondsEach([&] { ::stat(name.c_str(), &about); }), "µs");
    bench::Report("Parses caused by those reads", static_cast<double>(Profile::ParseCount() - parses), 0, "");

    // A roster as the roster manager keeps it; each save of a class changes a few members.
    const auto roster = [&](int members) {
        Sjis lines = "[Member]\r\n";
        for (int member = 1; member <= members; ++member) {
            lines += Format("U%06d=やまだ　たろう,0,0,25%05d\r\n", member, 10101 + member % 5000);
        }
        return Profile(folder.Put(Format("MEIBO%d.INI", members), lines));
    };
    const auto changeOf = [](const Profile& file) {
        int round = 0;
        return bench::Milliseconds(
            [&] { bench::Require(file.SetInt("Member", "U000001", ++round).Ok(), "changing the roster"); }, 21);
    };
    const Profile small = roster(100);
    const Profile large = roster(8100);
    changeOf(small);
    changeOf(large);
    const double inLarge = changeOf(large);
    const double inSmall = changeOf(small);
    bench::ReportAgainst("Change a member in a roster of 8,100", inLarge, 2, "in one of 100", inSmall, "ms");
    // The disk's part: the file is replaced whole, and a bare replacement of 300 KB takes two to three times one of 4
    // KB.
    const std::vector<double> bare = bench::BareReplacements({large.FilePath(), small.FilePath()});
    bench::ReportAgainst("A bare write, sync and rename of that roster", bare[0], 2, "of the one of 100", bare[1],
                         "ms");
    bench::ReportAgainst("What the big roster adds to a change", inLarge - inSmall, 1.5,
                         "what it adds to a bare replacement", bare[0] - bare[1], "ms");

    // A board's cache is read from TEMP again and again, and a TEMP spelt in another case than on the disk is respelt
    // in every name made from it: telling that the name is in TEMP must not respell it once more.
    const kit::ScratchFolder pc;
    bench::Require(MakeFolders(pc / "Temporary-Files") && ReplaceFile(pc / "Temporary-Files/krBOARD.bbs", "x"),
                   "writing the cache");
    const Path exact = pc / "Temporary-Files/krBOARD.bbs";
    const Path cache = pc / "TEMPORARY-FILES/krBOARD.bbs";
    bench::Require(ReadFile(cache).Ok(), "reading the cache");
    const auto eachOfFew = [](const auto& work) {
        constexpr int kFew = 10'000;
        return bench::Milliseconds(
                   [&] {
                       for (int i = 0; i < kFew; ++i) {
                           work();
                       }
                   },
                   5) *
               1000 / kFew;
    };
    double spelt = 0;
    {
        const kit::ScopedVariable given("TEMP", (pc / "Temporary-Files").Utf8());
        spelt = eachOfFew([&] { ReadFile(exact).Ok() && !cache.Native().empty(); });
    }
    const kit::ScopedVariable respelt("TEMP", (pc / "TEMPORARY-FILES").Utf8());
    bench::ReportAgainst("Read a board's cache in a TEMP spelt in another case",
                         eachOfFew([&] { ReadFile(cache).Ok(); }), 1.2,
                         "read in one spelt as on the disk, and the name respelt", spelt, "µs");
}
