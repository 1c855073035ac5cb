#pragma once

#include <array>
#include <optional>
#include <vector>

#include "base/profile.h"
#include "pictures/color.h"

namespace kuralim::paint {

/// The 28 colours of the colour palette and the background colour dialog, which the user may redefine.
class CColorTable {
public:
    static constexpr int kCount = 28;
    static constexpr int kWhiteIndex = 0;
    static constexpr int kBlackIndex = 1;

    CColorTable() { SetDefaults(); }

    void SetDefaults();
    /// Takes the redefined colours from KRWRITE.INI, and saves all later changes there.
    void LoadFromIni(const Profile& ownSettings);

    /// `index` must be below kCount, here and below.
    pictures::Color GetColor(int index) const { return m_colors.at(index); }
    /// All of them, in the order of their indexes.
    std::vector<pictures::Color> All() const { return {m_colors.begin(), m_colors.end()}; }
    void SetColor(int index, pictures::Color color);
    void ResetColor(int index);
    bool IsDefault(int index) const;
    /// The last entry with that colour.
    std::optional<int> FindColor(pictures::Color color) const;

private:
    std::array<pictures::Color, kCount> m_colors{};
    std::optional<Profile> m_file;
};

/// The name of a standard colour; empty for any other.
const char* GetColorName(pictures::Color color);

}  // namespace kuralim::paint
