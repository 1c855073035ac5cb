#pragma once

#include <array>
#include <vector>

#include "pictures/dib.h"

namespace kuralim::pictures {

/// The self-organising net behind CColorQuantizer: a chain of 256 colours, each pulled towards the samples near it.
class ColorNet {
public:
    static constexpr int kSize = 256;

    /// Learns the colours of a true-colour picture. `samplingFactor` is lowered when the picture is too small for it.
    ColorNet(const Dib& dib, int& samplingFactor);

    const std::vector<Pixel>& Palette() const { return m_palette; }

    /// The palette entry nearest to the pixel, by the sum of the channel distances.
    int SearchIndex(Pixel pixel) const;

private:
    /// Blue, green and red with four fraction bits.
    using Sample = std::array<int, 3>;

    struct Entry {
        int blue;
        int green;
        int red;
        int index;
    };

    void InitNet();
    void Learn(const Dib& dib, int& samplingFactor);
    int Contest(const Sample& sample);
    void AlterSingle(int neuron, const Sample& sample, int strength, int divisor);
    void AlterNeighbours(int neuron, const Sample& sample);
    void SetRadius(int radius, int alpha);
    void UnbiasNet();
    void BuildIndex();

    // One array for each channel, so that Contest runs over plain rows of numbers.
    std::array<std::array<int, kSize>, 3> m_channels{};
    std::array<int, kSize> m_bias{};
    std::array<int, kSize> m_frequency{};
    std::vector<int> m_radiusPowers;

    std::vector<Pixel> m_palette;
    std::array<Entry, kSize> m_byGreen{};
    /// For each green value, the place in m_byGreen where a search starts.
    std::array<int, 256> m_greenIndex{};
};

}  // namespace kuralim::pictures
