#include "server/core/known_places.h"

#include <gmock/gmock.h>

#include <functional>

#include "base/format.h"
#include "kit/failing_disk.h"
#include "kit/places.h"

namespace kuralim::server {
namespace {

constexpr std::time_t kNow = 1800000000;
constexpr std::time_t kDay = 24 * 3600;

TEST(KnownPlaces, AreKeptAcrossARestartForEightWeeksAndEightAMember) {
    const kit::ScratchFolder folder;
    const Path file = folder / "LOGINPCS.TXT";
    {
        KnownPlaces places;
        places.load(file);
        places.remember("U000001", "192.168.1.31", "PC01", kNow);
        for (int pc = 1; pc <= 9; ++pc) {
            places.remember("U000002", "192.168.1.40", Format("PC%02d", pc), kNow + pc);
        }
        places.remember("U000003", "192.168.1.41", "PC\tTAB", kNow);
    }
    KnownPlaces places;
    places.load(file);
    EXPECT_TRUE(places.knows("U000001", "192.168.1.31", "PC01", kNow + 55 * kDay));
    EXPECT_FALSE(places.knows("U000001", "192.168.1.31", "PC01", kNow + 56 * kDay)) << "eight weeks later";
    EXPECT_FALSE(places.knows("U000001", "192.168.1.32", "PC01", kNow)) << "another address";
    EXPECT_FALSE(places.knows("U000001", "192.168.1.31", "PC02", kNow)) << "another PC's name";
    EXPECT_FALSE(places.knows("U000002", "192.168.1.31", "PC01", kNow)) << "another member";
    EXPECT_FALSE(places.knows("U000002", "192.168.1.40", "PC01", kNow)) << "the oldest of nine";
    EXPECT_TRUE(places.knows("U000002", "192.168.1.40", "PC02", kNow));
    EXPECT_TRUE(places.knows("U000002", "192.168.1.40", "PC09", kNow));
    EXPECT_FALSE(places.knows("U000003", "192.168.1.41", "PC\tTAB", kNow)) << "a name that would break its line";
}

// A full disk loses no place: the next proof, the member's own at the same PC or another's, writes it, and so does
// a stop before any.
TEST(KnownPlaces, APlaceThatCouldNotBeWrittenIsWrittenAtTheNextProof) {
    struct Case {
        const char* name;
        std::function<void(KnownPlaces& places)> next;
        Sjis member;
        Sjis pcName;
    };
    const auto proof = [](const Sjis& member, const Sjis& pcName) {
        return [=](KnownPlaces& places) { places.remember(member, "192.168.1.31", pcName, kNow + 3600); };
    };
    const Case cases[] = {{"the same place an hour later", proof("U000001", "PC01"), "U000001", "PC01"},
                          {"another member", proof("U000002", "PC02"), "U000002", "PC02"},
                          {"a stop", [](KnownPlaces& places) { places.write_pending(); }, "U000001", "PC01"}};
    for (const Case& next : cases) {
        const kit::ScratchFolder folder;
        const Path file = folder / "LOGINPCS.TXT";
        {
            KnownPlaces places;
            places.load(file);
            {
                const kit::FailingDisk full({.within = folder.Root().Utf8()});
                places.remember("U000001", "192.168.1.31", "PC01", kNow);
                ASSERT_TRUE(full.Struck());
            }
            next.next(places);
        }
        KnownPlaces restarted;
        restarted.load(file);
        EXPECT_TRUE(restarted.knows("U000001", "192.168.1.31", "PC01", kNow)) << next.name;
        EXPECT_TRUE(restarted.knows(next.member, "192.168.1.31", next.pcName, kNow)) << next.name;
    }
}

TEST(KnownPlaces, ADamagedFileKnowsItsGoodLines) {
    const kit::ScratchFolder folder;
    const Path file = folder.Put("LOGINPCS.TXT", AsBytes("U000001\tsoon\t192.168.1.31\tPC01\r\nhalf a line\r\n"
                                                         "U000001\t1800000000\t192.168.1.31\tPC02\r\n\r\n"));
    KnownPlaces places;
    places.load(file);
    EXPECT_FALSE(places.knows("U000001", "192.168.1.31", "PC01", kNow));
    EXPECT_TRUE(places.knows("U000001", "192.168.1.31", "PC02", kNow));
}

}  // namespace
}  // namespace kuralim::server
