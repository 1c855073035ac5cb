#include "paint/palettes/color_table.h"

#include <algorithm>
#include <charconv>

#include "base/format.h"
#include "paint/paint_settings.h"

namespace kuralim::paint {
namespace {

using pictures::Color;

struct NamedColor {
    Color color;
    const char* name;
};

// 0xBBGGRR; a row here is a column of the palette.
// clang-format off
constexpr std::array<NamedColor, CColorTable::kCount> kStandard{{
    {0xFFFFFF, "白"}, {0x000000, "黒"}, {0xC0C0C0, "銀"}, {0x808080, "はい色"},
    {0x0000FF, "赤"}, {0x000080, "こげ茶"}, {0xFFFF80, "うすい水色"}, {0xFF8000, "空色"},
    {0x4080FF, "オレンジ"}, {0x004080, "茶"}, {0xFFFF00, "水色"}, {0x808000, "青緑"},
    {0x00FFFF, "黄色"}, {0x008080, "おうど色"}, {0xFF0000, "青"}, {0x800000, "あい色"},
    {0x80FFFF, "うすい黄色"}, {0x408080, "うす茶"}, {0xFF8080, "うすいむらさき"}, {0x804000, "うすいあい色"},
    {0x00FF00, "黄緑"}, {0x008000, "緑"}, {0xFF00FF, "ピンク"}, {0x800080, "むらさき"},
    {0x80FF00, "うすい緑"}, {0x404000, "こい緑"}, {0x8000FF, "こいピンク"}, {0x800040, "こいむらさき"},
}};
// clang-format on

Sjis KeyOf(int index) {
    return Format("Color%02d", index);
}

Color ReadColor(const Profile& file, int index, Color fallback) {
    constexpr std::size_t kDigits = 6;
    const std::string text = file.Get(kOwnSection, KeyOf(index)).Left(kDigits).Raw();
    Color color = fallback;
    std::from_chars(text.data(), text.data() + text.size(), color, 16);
    return color;
}

}  // namespace

void CColorTable::SetDefaults() {
    std::ranges::transform(kStandard, m_colors.begin(), &NamedColor::color);
}

void CColorTable::LoadFromIni(const Profile& ownSettings) {
    m_file = ownSettings;
    for (int index = 0; index < kCount; ++index) {
        m_colors[index] = ReadColor(ownSettings, index, m_colors[index]);
    }
}

void CColorTable::SetColor(int index, Color color) {
    m_colors.at(index) = color;
    if (m_file) {
        m_file->Set(kOwnSection, KeyOf(index), Format("%06X", color)).Ignore();
    }
}

void CColorTable::ResetColor(int index) {
    m_colors.at(index) = kStandard[index].color;
    if (m_file) {
        m_file->Remove(kOwnSection, KeyOf(index)).Ignore();
    }
}

bool CColorTable::IsDefault(int index) const {
    return GetColor(index) == kStandard[index].color;
}

std::optional<int> CColorTable::FindColor(Color color) const {
    const auto found = std::find(m_colors.rbegin(), m_colors.rend(), color);
    return found == m_colors.rend() ? std::nullopt : std::optional<int>(m_colors.rend() - found - 1);
}

const char* GetColorName(Color color) {
    const auto found = std::ranges::find(kStandard, color, &NamedColor::color);
    return found == kStandard.end() ? "" : found->name;
}

}  // namespace kuralim::paint
