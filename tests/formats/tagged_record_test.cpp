#include "formats/tagged_record.h"

#include <gtest/gtest.h>

namespace kuralim {
namespace {

TEST(TaggedRecord, KeepsTheEntriesBeforeAFaultAndFindsATagWithoutMakingTheRecord) {
    using Kind = TaggedRecord::Fault::Kind;
    const struct {
        Sjis text;
        int count;
        Kind fault;
        Sjis rebuilt;
    } cases[] = {
        {"HEAD++++", 0, Kind::None, "HEAD++++"},
        {"HEADTITL005HelloFILE003a.b++++", 2, Kind::None, "HEADFILE003a.bTITL005Hello++++"},
        {"HEADTITL003abcTITL002de++++old tail", 2, Kind::None, "HEADTITL002de++++"},
        {"HEADTOI 004発表NAME004++++++++", 2, Kind::None, "HEADNAME004++++TOI 004発表++++"},
        {"TITL005Hello++++", 0, Kind::NoRecord, "HEAD++++"},
        {"HEADTITL05Hello++++", 0, Kind::BadLength, "HEAD++++"},
        {"HEADTITL003Hello++++", 1, Kind::BadLength, "HEADTITL003Hel++++"},
        {"HEADTITL006Hello++++", 1, Kind::BadValueEnd, "HEADTITL006Hello+++++"},
        {"HEADFILE001aTITL999Hello++++", 1, Kind::BadLength, "HEADFILE001a++++"},
        {"HEADFILE001a", 1, Kind::BadTag, "HEADFILE001a++++"},
        {"HEADTITL005題\0名SCLT0100300000002++++", 2, Kind::None, "HEADSCLT0100300000002TITL005題\0名++++"},
        {"HEADTITL001\0TOXI005t@x.j++++\0HEADDATE001x++++", 2, Kind::None, "HEADTITL001\0TOXI005t@x.j++++"},
        {"HEADTITL002ab\0OXI003abc++++", 1, Kind::BadTag, "HEADTITL002ab++++"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TaggedRecord record;
        TaggedRecord::Fault fault;
        EXPECT_EQ(record.Parse(c.text, &fault), c.count);
        EXPECT_EQ(fault.kind, c.fault);
        EXPECT_EQ(record.Build(), c.rebuilt);
        for (const Tag tag : {"TITL", "FILE", "NAME", "TOXI", "DATE", "SCLT", "lo++"}) {
            EXPECT_EQ(TaggedRecord::Holds(c.text.Raw(), tag), record.HasTag(tag)) << tag.Name();
        }
    }
}

TEST(TaggedRecord, IndexingAddsAnAbsentTagAndGetDoesNot) {
    TaggedRecord record;
    EXPECT_EQ(record.Get("DATE"), "");
    EXPECT_EQ(record["TOI"], "");
    EXPECT_EQ(record.Build(), Sjis("HEADTOI 000++++"));
}

TEST(TaggedRecord, RefusesToBuildWhatDoesNotFit) {
    TaggedRecord record{{"MEMO", Sjis::Repeat('x', 999)}};
    EXPECT_TRUE(record.Build(1014));
    EXPECT_FALSE(record.Build(1013));
    record["MEMO"] += 'x';
    EXPECT_FALSE(record.Build());
}

}  // namespace
}  // namespace kuralim
