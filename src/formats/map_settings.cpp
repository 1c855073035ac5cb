#include "formats/map_settings.h"

#include <array>

#include "base/files.h"
#include "base/format.h"

namespace kuralim {
namespace {

constexpr std::array<std::uint32_t, kMapTransparent> kPalette{
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
    0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

constexpr std::array kFlags{&MapSettings::showGivenName, &MapSettings::showSurname, &MapSettings::showTitle,
                            &MapSettings::showBookmarkMarks};

struct ColourTag {
    const char* tag;
    int MapSettings::*code;
};

constexpr std::array<ColourTag, 4> kColourTags{{{"MJCT", &MapSettings::cardTextColour},
                                                {"MJCB", &MapSettings::cardFillColour},
                                                {"MNCT", &MapSettings::listTextColour},
                                                {"MNCB", &MapSettings::listFillColour}}};

int KnownColour(int code) {
    return MapColour(code) ? code : kMapTransparent;
}

Sjis Entry(const char* tag, const Sjis& value) {
    return Format("%s%03d%s", Sjis::FromBytes(tag), value.size(), value);
}

}  // namespace

std::optional<std::uint32_t> MapColour(int code) {
    if (code < 0 || code >= kMapTransparent) {
        return std::nullopt;
    }
    return kPalette[static_cast<std::size_t>(code)];
}

void MapSettings::Apply(const TaggedRecord& record) {
    if (const Sjis& flags = record.Get("MAPK"); !flags.empty()) {
        for (std::size_t i = 0; i < kFlags.size(); ++i) {
            this->*kFlags[i] = flags[i] != '0';
        }
    }
    if (!record.Get("MTSN").empty()) {
        labelChars = record.Number("MTSN");
    }
    if (!record.Get("MTSS").empty()) {
        largeText = record.Number("MTSS") == 1;
    }
    for (const ColourTag& colour : kColourTags) {
        if (!record.Get(colour.tag).empty()) {
            this->*colour.code = KnownColour(record.Number(colour.tag));
        }
    }
}

Sjis MapSettings::Text() const {
    Sjis flags;
    for (const auto flag : kFlags) {
        flags += this->*flag ? '1' : '0';
    }
    Sjis text = "HEAD";
    text += Entry("MAPK", flags) + Entry("MTSN", Sjis::Number(labelChars)) + Entry("MTSS", largeText ? "1" : "0");
    for (const ColourTag& colour : kColourTags) {
        text += Entry(colour.tag, Sjis::Number(KnownColour(this->*colour.code)));
    }
    return text + "++++";
}

MapSettings ReadMapSettings(const Path& folder) {
    MapSettings settings;
    const Sjis text = ReadText(folder / "MAP.TAG").ValueOr({});
    settings.Apply(TaggedRecord::From(text.Mid(0, Tag::kSize).Upper() + text.Mid(Tag::kSize)));
    return settings;
}

}  // namespace kuralim
