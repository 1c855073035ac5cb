#pragma once

#include <optional>
#include <span>
#include <vector>

#include "pictures/dib.h"

namespace kuralim::pictures {

/// Reduces true-colour pictures to 256 colours that a self-organising net learns from a sample of the pixels.
class CColorQuantizer {
public:
    /// An 8-bit picture with 256 colour-table entries; empty when `dib` has 8 bits or fewer. A `key` colour is
    /// replaced by its palette entry. A picture of at most 256 colours keeps them exactly, and its key; in a larger one
    /// the net learns the palette, and those of the `kept` colours that occur in the picture take the places of the
    /// learned colours nearest to them, so that they too come through exactly; the pixels those learned colours stood
    /// for take the nearest learned colour left. So does the key, before them, so that it hides no other pixel.
    /// A picture that was reduced to the colours `before` and has since been drawn on keeps those that are left
    /// exactly, as far as the key and the kept colours leave room, and its new colours take the entries that are
    /// free, or the nearest; when most of its pixels are new, the net learns it afresh.
    Dib Quantize(const Dib& dib, Color* key = nullptr, std::span<const Color> kept = {},
                 std::span<const Pixel> before = {});

    /// Thins every channel of a 24- or 32-bit picture, and of `key`, so that it compresses better: of each eight
    /// values the lower four become the first and the upper four stay. White stays white. Empty for other depths. The
    /// pixels of `key` take a colour that no other pixel has after thinning, which `key` becomes.
    static Dib ReduceTo15Bit(const Dib& dib, Color* key = nullptr);

    /// Leaves this many entries without pixels when the net learns a palette, so that colours drawn later and
    /// reduced again with `before` find room without moving others.
    void KeepRoom(int entries) { m_room = entries; }

private:
    /// One pixel in this many is learned. Small pictures lower it, for later runs too.
    int m_samplingFactor = 10;
    int m_room = 0;
};

/// The fixed 256-colour palette: the twenty system colours around a spread of hues.
std::vector<Pixel> MakeDefaultPalette();

/// The opaque colours of a picture in the order they first occur, or nothing when there are more than `most`.
std::optional<std::vector<Pixel>> FewColors(const Dib& dib, int most);

/// The first entry nearest to `pixel` by squared distance; -1 for an empty palette.
int NearestColor(std::span<const Pixel> palette, Pixel pixel);

/// An 8-bit picture with the given palette (at most 256 entries), each pixel mapped to its nearest entry.
Dib MapToPalette(const Dib& dib, std::vector<Pixel> palette);

}  // namespace kuralim::pictures
