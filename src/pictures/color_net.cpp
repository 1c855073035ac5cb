#include "pictures/color_net.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace kuralim::pictures {
namespace {

constexpr int kCycles = 100;
constexpr int kFractionBits = 4;
constexpr int kBiasOne = 1 << 16;
constexpr int kBetaShift = 10;
constexpr int kBiasPerDistance = kBiasOne >> kFractionBits;
constexpr int kInitialRadius = 32;
constexpr int kRadiusOne = 64;
constexpr int kRadiusDecrement = 30;
constexpr int kAlphaOne = 1024;
constexpr int kRadiusPowerOne = 256;

/// A step through the pixels that shares no factor with their number, so that the samples spread over the picture.
int SamplingStep(int pixelCount) {
    for (const int prime : {499, 491, 487}) {
        if (pixelCount % prime != 0) {
            return prime;
        }
    }
    return 503;
}

}  // namespace

ColorNet::ColorNet(const Dib& dib, int& samplingFactor) {
    InitNet();
    Learn(dib, samplingFactor);
    UnbiasNet();
    BuildIndex();
}

void ColorNet::InitNet() {
    for (auto& channel : m_channels) {
        for (int i = 0; i < kSize; ++i) {
            channel[i] = i << kFractionBits;
        }
    }
    m_frequency.fill(kBiasOne / kSize);
}

void ColorNet::Learn(const Dib& dib, int& samplingFactor) {
    const int pixelCount = dib.Width() * dib.Height();
    while (samplingFactor > 1 && pixelCount / samplingFactor < kCycles) {
        --samplingFactor;
    }
    const int sampleCount = pixelCount / samplingFactor;
    const int cycleLength = std::max(1, sampleCount / kCycles);
    const int alphaDecrement = 30 + (samplingFactor - 1) / 3;
    const int step = SamplingStep(pixelCount);

    int alpha = kAlphaOne;
    int radius = kInitialRadius * kRadiusOne;
    SetRadius(kInitialRadius, alpha);
    for (int count = 1, cursor = 0; count <= sampleCount; ++count, cursor = (cursor + step) % pixelCount) {
        const Pixel pixel = dib.PixelRow(dib.Height() - 1 - cursor / dib.Width())[cursor % dib.Width()];
        const Sample sample{BlueOf(pixel) << kFractionBits, GreenOf(pixel) << kFractionBits,
                            RedOf(pixel) << kFractionBits};
        const int winner = Contest(sample);
        AlterSingle(winner, sample, alpha, kAlphaOne);
        AlterNeighbours(winner, sample);
        if (count % cycleLength == 0) {
            alpha -= alpha / alphaDecrement;
            radius -= radius / kRadiusDecrement;
            SetRadius(radius / kRadiusOne, alpha);
        }
    }
}

void ColorNet::SetRadius(int radius, int alpha) {
    m_radiusPowers.resize(radius > 1 ? radius : 0);
    const int square = radius * radius;
    for (int i = 0; i < std::ssize(m_radiusPowers); ++i) {
        m_radiusPowers[i] = alpha * ((square - i * i) * kRadiusPowerOne / square);
    }
}

int ColorNet::Contest(const Sample& sample) {
    // With the neuron's number below each distance, a plain minimum finds the first of the nearest, and the loop
    // has no branch that would keep the compiler from vectorising it.
    int nearest = std::numeric_limits<int>::max();
    int nearestBiased = nearest;
    const auto [blue, green, red] = sample;
    for (int i = 0; i < kSize; ++i) {
        const int distance =
            std::abs(m_channels[0][i] - blue) + std::abs(m_channels[1][i] - green) + std::abs(m_channels[2][i] - red);
        nearest = std::min(nearest, distance * kSize + i);
        nearestBiased = std::min(nearestBiased, (distance - m_bias[i] / kBiasPerDistance) * kSize + i);
        const int decay = m_frequency[i] >> kBetaShift;
        m_frequency[i] -= decay;
        m_bias[i] += decay << kBetaShift;
    }
    m_frequency[nearest & (kSize - 1)] += kBiasOne >> kBetaShift;
    m_bias[nearest & (kSize - 1)] -= kBiasOne;
    return nearestBiased & (kSize - 1);
}

void ColorNet::AlterSingle(int neuron, const Sample& sample, int strength, int divisor) {
    for (std::size_t channel = 0; channel < sample.size(); ++channel) {
        int& value = m_channels[channel][neuron];
        value -= (value - sample[channel]) * strength / divisor;
    }
}

void ColorNet::AlterNeighbours(int neuron, const Sample& sample) {
    for (int distance = 1; distance < std::ssize(m_radiusPowers); ++distance) {
        for (const int neighbour : {neuron + distance, neuron - distance}) {
            if (neighbour >= 0 && neighbour < kSize) {
                AlterSingle(neighbour, sample, m_radiusPowers[distance], kAlphaOne * kRadiusPowerOne);
            }
        }
    }
}

void ColorNet::UnbiasNet() {
    for (int i = 0; i < kSize; ++i) {
        const Entry entry{m_channels[0][i] >> kFractionBits, m_channels[1][i] >> kFractionBits,
                          m_channels[2][i] >> kFractionBits, i};
        m_byGreen[i] = entry;
        m_palette.push_back(MakePixel(entry.red, entry.green, entry.blue));
    }
}

void ColorNet::BuildIndex() {
    int runGreen = 0;
    int runStart = 0;
    for (int i = 0; i < kSize; ++i) {
        // A selection sort: the order that it leaves equal greens in decides between equally near entries.
        std::iter_swap(m_byGreen.begin() + i,
                       std::min_element(m_byGreen.begin() + i, m_byGreen.end(),
                                        [](const Entry& a, const Entry& b) { return a.green < b.green; }));
        if (const int green = m_byGreen[i].green; green != runGreen) {
            m_greenIndex[runGreen] = (runStart + i) / 2;
            std::fill(m_greenIndex.begin() + runGreen + 1, m_greenIndex.begin() + green, i);
            runGreen = green;
            runStart = i;
        }
    }
    m_greenIndex[runGreen] = (runStart + kSize - 1) / 2;
    std::fill(m_greenIndex.begin() + runGreen + 1, m_greenIndex.end(), kSize - 1);
}

int ColorNet::SearchIndex(Pixel pixel) const {
    int bestDistance = std::numeric_limits<int>::max();
    int best = 0;
    // False once green alone is too far, which ends the walk in that direction.
    const auto consider = [&](const Entry& entry, int direction) {
        const int greenDistance = (entry.green - GreenOf(pixel)) * direction;
        if (greenDistance >= bestDistance) {
            return false;
        }
        const int distance =
            std::abs(greenDistance) + std::abs(entry.blue - BlueOf(pixel)) + std::abs(entry.red - RedOf(pixel));
        if (distance < bestDistance) {
            bestDistance = distance;
            best = entry.index;
        }
        return true;
    };
    int up = m_greenIndex[GreenOf(pixel)];
    int down = up - 1;
    while (up < kSize || down >= 0) {
        if (up < kSize) {
            up = consider(m_byGreen[up], 1) ? up + 1 : kSize;
        }
        if (down >= 0) {
            down = consider(m_byGreen[down], -1) ? down - 1 : -1;
        }
    }
    return best;
}

}  // namespace kuralim::pictures
