#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <numeric>
#include <set>

#include "base/files.h"
#include "pictures/color_reduction.h"
#include "pictures/png.h"

namespace kuralim::pictures {
namespace {

constexpr std::size_t kPaletteSize = 256;
constexpr Pixel kBeyondPalette = ToPixel(kWhite);

/// The histogram that picks a photograph's palette counts the top five bits of each channel.
constexpr int kBinCount = 1 << 15;

int BinOf(Pixel pixel) {
    return RedOf(pixel) >> 3 << 10 | GreenOf(pixel) >> 3 << 5 | BlueOf(pixel) >> 3;
}

Pixel ColorOfBin(int bin) {
    const auto widen = [](int value) { return (value & 31) * 255 / 31; };
    return MakePixel(widen(bin >> 10), widen(bin >> 5), widen(bin));
}

std::vector<Pixel> MostFrequentColors(const std::vector<int>& histogram) {
    std::vector<int> bins(kBinCount);
    std::iota(bins.begin(), bins.end(), 0);
    std::erase_if(bins, [&](int bin) { return histogram[bin] == 0; });
    std::stable_sort(bins.begin(), bins.end(), [&](int a, int b) { return histogram[a] > histogram[b]; });
    std::vector<Pixel> palette(std::min(bins.size(), kPaletteSize));
    std::transform(bins.begin(), bins.begin() + std::ssize(palette), palette.begin(), ColorOfBin);
    return palette;
}

/// The picture's own colours if they fit; else the most frequent ones, and `key` is coarsened to meet its entry.
Dib PngMapToPalette(const Dib& dib, Color& key) {
    std::set<Color> distinct;
    std::vector<int> histogram(kBinCount);
    std::vector<Pixel> row(dib.Width());
    for (int y = 0; y < dib.Height(); ++y) {
        dib.ReadRow(y, row.data(), kBeyondPalette);
        for (const Pixel pixel : row) {
            ++histogram[BinOf(pixel)];
            if (distinct.size() <= kPaletteSize) {
                distinct.insert(ToColor(pixel));
            }
        }
    }
    if (distinct.size() > kPaletteSize) {
        key = ToColor(ColorOfBin(BinOf(ToPixel(key))));
        return MapToPalette(dib, MostFrequentColors(histogram));
    }
    std::vector<Pixel> palette(distinct.size());
    std::ranges::transform(distinct, palette.begin(), ToPixel);
    return MapToPalette(dib, std::move(palette));
}

class PngWriter {
public:
    /// With `options.palette`, `dib` must be indexed.
    PngWriter(const Dib& dib, const PngWriteOptions& options)
        : m_dib(dib),
          m_options(options),
          m_row(dib.Width()),
          m_png(png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, IgnoreWarning)),
          m_info(png_create_info_struct(m_png)) {}
    ~PngWriter() { png_destroy_write_struct(&m_png, &m_info); }
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    std::optional<Bytes> Encode() {
        if (!m_info || !TryWrite()) {
            return std::nullopt;
        }
        return std::move(m_file);
    }

private:
    [[noreturn]] static void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
    static void IgnoreWarning(png_structp, png_const_charp) {}
    static void Flush(png_structp) {}

    static void Append(png_structp png, png_bytep data, png_size_t count) {
        Bytes& file = *static_cast<Bytes*>(png_get_io_ptr(png));
        file.insert(file.end(), data, data + count);
    }

    /// libpng reports errors by longjmp, so nothing below this call may hold an object with a destructor.
    bool TryWrite() {
        if (setjmp(png_jmpbuf(m_png)) != 0) {
            return false;
        }
        png_set_write_fn(m_png, &m_file, Append, Flush);
        const int trueColor = m_options.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
        png_set_IHDR(m_png, m_info, m_dib.Width(), m_dib.Height(), 8,
                     m_options.palette ? PNG_COLOR_TYPE_PALETTE : trueColor,
                     m_options.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        if (m_options.palette) {
            DescribePalette();
        } else {
            DescribeKeyColor();
        }
        png_write_info(m_png, m_info);
        WriteRows();
        png_write_end(m_png, nullptr);
        return true;
    }

    void DescribePalette() {
        const auto palette = m_dib.FullPalette(kBeyondPalette);
        const int count = std::max<int>(std::ssize(m_dib.Palette()), std::ranges::max(m_dib.Indices()) + 1);
        std::array<png_color, kPaletteSize> colors{};
        std::array<png_byte, kPaletteSize> alphas{};
        for (int i = 0; i < count; ++i) {
            const Pixel entry = palette[i];
            colors[i] = {png_byte(RedOf(entry)), png_byte(GreenOf(entry)), png_byte(BlueOf(entry))};
            alphas[i] = m_options.alpha ? AlphaOf(entry) : ToColor(entry) == m_options.keyColor ? 0 : 255;
        }
        png_set_PLTE(m_png, m_info, colors.data(), count);
        png_color_16 background{};
        background.index = NearestColor(std::span(palette).first(count), ToPixel(m_options.keyColor));
        png_set_bKGD(m_png, m_info, &background);
        if (m_options.alpha || m_options.keyed) {
            png_set_tRNS(m_png, m_info, alphas.data(), count, nullptr);
        }
    }

    void DescribeKeyColor() {
        const Pixel pixel = ToPixel(m_options.keyColor);
        png_color_16 key{};
        key.red = RedOf(pixel);
        key.green = GreenOf(pixel);
        key.blue = BlueOf(pixel);
        png_set_bKGD(m_png, m_info, &key);
        if (m_options.keyed && !m_options.alpha) {
            png_set_tRNS(m_png, m_info, nullptr, 0, &key);
        }
    }

    void WriteRows() {
        if (!m_options.palette) {
            png_set_bgr(m_png);
            if (!m_options.alpha) {
                png_set_filler(m_png, 0, PNG_FILLER_AFTER);
            }
        }
        for (int passes = png_set_interlace_handling(m_png); passes > 0; --passes) {
            for (int y = 0; y < m_dib.Height(); ++y) {
                if (m_options.palette) {
                    png_write_row(m_png, m_dib.IndexRow(y));
                } else {
                    m_dib.ReadRow(y, m_row.data(), kBeyondPalette);
                    png_write_row(m_png, reinterpret_cast<png_const_bytep>(m_row.data()));
                }
            }
        }
    }

    const Dib& m_dib;
    PngWriteOptions m_options;
    std::vector<Pixel> m_row;
    Bytes m_file;
    png_structp m_png;
    png_infop m_info;
};

}  // namespace

PngWriteOptions PngWriteOptions::Preserving(const Dib& dib, Transparency transparency) {
    PngWriteOptions options;
    options.palette = dib.IsIndexed();
    options.keyed = IsColor(transparency.key);
    options.keyColor = options.keyed ? transparency.key : kWhite;
    options.alpha = transparency.NeedsComposition() && !options.keyed;
    return options;
}

std::optional<Bytes> EncodePng(const Dib& dib, const PngWriteOptions& options) {
    if (dib.IsEmpty()) {
        return std::nullopt;
    }
    // Mapping would lose the alpha of a colour table, so such a picture keeps its own at any depth.
    if (!options.palette || dib.BitCount() == 8 || (dib.IsIndexed() && options.alpha)) {
        return PngWriter(dib, options).Encode();
    }
    PngWriteOptions mappedOptions = options;
    const Dib mapped = PngMapToPalette(dib, mappedOptions.keyColor);
    return EncodePng(mapped, mappedOptions);
}

bool PngSaveDib(const Path& path, const Dib& dib, const PngWriteOptions& options) {
    const auto file = EncodePng(dib, options);
    return file && ReplaceFile(path, *file);
}

std::optional<Bytes> EncodeReducedPng(const Dib& dib, int colorCompression, Color key, std::span<const Color> kept) {
    Dib reduced;
    if (colorCompression == kCompressToPalette) {
        reduced = CColorQuantizer().Quantize(dib, &key, kept);
    } else if (colorCompression == kCompressToHighColor) {
        reduced = CColorQuantizer::ReduceTo15Bit(dib, &key);
    }
    const Dib& written = reduced.IsEmpty() ? dib : reduced;
    PngWriteOptions options;
    options.palette = written.BitCount() == 8;
    options.keyed = IsColor(key);
    options.keyColor = options.keyed ? key : kWhite;
    return EncodePng(written, options);
}

}  // namespace kuralim::pictures
