#include "formats/map_settings.h"

#include <gtest/gtest.h>

#include "kit/places.h"

namespace kuralim {
namespace {

TEST(MapSettings, KeepWhatARecordDoesNotSayAndSurviveARoundTrip) {
    const kit::ScratchFolder folder;
    EXPECT_EQ(ReadMapSettings(folder.Root()), MapSettings());

    folder.Put("MAP.TAG", "headMAPK00210MTSN00212MJCT000MJCB00299++++");
    const MapSettings settings = ReadMapSettings(folder.Root());
    EXPECT_EQ(settings.Text(), "HEADMAPK0041011MTSN00212MTSS0010MJCT0010MJCB00216MNCT0010MNCB00215++++");
    EXPECT_FALSE(MapColour(settings.cardFillColour));

    folder.Put("MAP.TAG", settings.Text());
    EXPECT_EQ(ReadMapSettings(folder.Root()), settings);
}

}  // namespace
}  // namespace kuralim
