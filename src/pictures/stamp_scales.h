#pragma once

#include <QSize>
#include <optional>
#include <vector>

#include "base/sjis.h"

namespace kuralim::pictures {

/// The sizes that stamps, pictures and videos step through. Each is a fraction of the area, so a side scales by its
/// square root.
class StampScales {
public:
    /// From the percentages of the setting StumpContractList; the usual list when it holds none.
    explicit StampScales(const Sjis& list = {});

    int GetStampScaleCount() const { return static_cast<int>(m_factors.size()); }
    /// -1 outside the list.
    double GetStampScale(int index) const;
    /// The natural size, or the entry nearest to it.
    int GetDefaultStampScale() const { return FindStampScale(1.0); }
    /// The entry whose side factor is nearest; a tie goes away from the natural size.
    int FindStampScale(double sideFactor) const;
    /// At least one pixel each way; nothing outside the list.
    std::optional<QSize> Scaled(QSize natural, int index) const;

private:
    std::vector<double> m_factors;
};

}  // namespace kuralim::pictures
