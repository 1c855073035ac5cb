#include <png.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstring>

#include "pictures/png.h"

namespace kuralim::pictures {
namespace {

static_assert(std::endian::native == std::endian::little, "libpng is asked for pixels as blue, green, red, alpha");

constexpr std::size_t kSignatureSize = 8;
constexpr std::size_t kHeaderTagAt = 12;
constexpr std::size_t kWidthAt = 16;
constexpr std::size_t kHeightAt = 20;

/// Corrects samples for the screen. Doing it here, not in libpng, treats the key colour exactly like the pixels.
class GammaTable {
public:
    explicit GammaTable(double fileGamma) {
        constexpr double kDisplayGamma = 2.2;
        constexpr double kUnnoticeable = 0.05;
        const double product = fileGamma * kDisplayGamma;
        m_needed = fileGamma > 0 && std::abs(product - 1) > kUnnoticeable;
        for (std::size_t value = 0; m_needed && value < m_table.size(); ++value) {
            m_table[value] = static_cast<std::uint8_t>(std::lround(255 * std::pow(value / 255.0, 1 / product)));
        }
    }

    void Correct(std::span<Pixel> pixels) const {
        if (!m_needed) {
            return;
        }
        for (Pixel& pixel : pixels) {
            pixel = MakePixel(m_table[RedOf(pixel)], m_table[GreenOf(pixel)], m_table[BlueOf(pixel)], AlphaOf(pixel));
        }
    }

private:
    bool m_needed = false;
    std::array<std::uint8_t, 256> m_table{};
};

class PngReader {
public:
    explicit PngReader(ByteView file)
        : m_rest(file),
          m_png(png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngErrorHandler, IgnoreWarning)),
          m_info(png_create_info_struct(m_png)) {}
    ~PngReader() { png_destroy_read_struct(&m_png, &m_info, nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    PngResult PngReadToDib(Dib& dib, Transparency& transparency) {
        if (!m_info) {
            return PngResult::NoMemory;
        }
        if (!Try([this] { ReadInfo(); })) {
            return m_failure;
        }
        dib = Dib::Create(m_size, DibBitCount());
        if (dib.IsEmpty()) {
            return PngResult::NoMemory;
        }
        if (!Try([this, &dib] { ReadRows(dib); })) {
            return m_failure;
        }
        if (!Try([this] { png_read_end(m_png, nullptr); }) && m_failure != PngResult::Truncated) {
            return m_failure;
        }
        double fileGamma = 0;
        png_get_gAMA(m_png, m_info, &fileGamma);
        const GammaTable gamma(fileGamma);
        FillPalette(dib.Palette());
        gamma.Correct(dib.Palette());
        gamma.Correct(dib.Pixels());
        transparency = ReadTransparency(dib.Palette(), gamma);
        return PngResult::Ok;
    }

private:
    /// libpng reports errors by longjmp, so `step` must hold nothing that has a destructor.
    template <class Step>
    bool Try(Step step) {
        if (setjmp(png_jmpbuf(m_png)) != 0) {
            return false;
        }
        step();
        return true;
    }

    [[noreturn]] static void PngErrorHandler(png_structp png, png_const_charp) { png_longjmp(png, 1); }
    static void IgnoreWarning(png_structp, png_const_charp) {}

    static void PngReadData(png_structp png, png_bytep out, png_size_t count) {
        auto& reader = *static_cast<PngReader*>(png_get_io_ptr(png));
        if (count > reader.m_rest.size()) {
            reader.m_failure = PngResult::Truncated;
            png_longjmp(png, 1);
        }
        std::copy_n(reader.m_rest.data(), count, out);
        reader.m_rest = reader.m_rest.subspan(count);
    }

    void ReadInfo() {
        png_set_read_fn(m_png, this, PngReadData);
        // Compressed texts and profiles could unpack to any size; only gamma is of use.
        png_set_keep_unknown_chunks(m_png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
        png_set_keep_unknown_chunks(m_png, PNG_HANDLE_CHUNK_AS_DEFAULT, reinterpret_cast<png_const_bytep>("gAMA"), 1);
        png_set_check_for_invalid_index(m_png, 0);
        png_read_info(m_png, m_info);
        m_size = QSize(png_get_image_width(m_png, m_info), png_get_image_height(m_png, m_info));
        m_depth = png_get_bit_depth(m_png, m_info);
        m_colorType = png_get_color_type(m_png, m_info);
    }

    int DibBitCount() const {
        switch (m_colorType) {
        case PNG_COLOR_TYPE_RGB: return 24;
        case PNG_COLOR_TYPE_RGB_ALPHA: return 32;
        case PNG_COLOR_TYPE_GRAY_ALPHA: return 16;
        default: return m_depth == 2 ? 4 : std::min(m_depth, 8);
        }
    }

    void ReadRows(Dib& dib) {
        png_set_strip_16(m_png);
        png_set_packing(m_png);
        if (m_colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
            png_set_gray_to_rgb(m_png);
        } else if (!dib.IsIndexed()) {
            png_set_bgr(m_png);
            png_set_filler(m_png, 0xFF, PNG_FILLER_AFTER);
        }
        const int passes = png_set_interlace_handling(m_png);
        png_read_update_info(m_png, m_info);
        for (int pass = 0; pass < passes; ++pass) {
            for (int y = 0; y < dib.Height(); ++y) {
                png_read_row(m_png, dib.IsIndexed() ? dib.IndexRow(y) : reinterpret_cast<png_bytep>(dib.PixelRow(y)),
                             nullptr);
            }
        }
    }

    void FillPalette(std::vector<Pixel>& palette) const {
        png_colorp entries = nullptr;
        int count = 0;
        if (m_colorType == PNG_COLOR_TYPE_GRAY) {
            const int last = (1 << std::min(m_depth, 8)) - 1;
            for (int i = 0; i <= last; ++i) {
                const int grey = i * (255 / last);
                palette[i] = MakePixel(grey, grey, grey);
            }
        } else if (png_get_PLTE(m_png, m_info, &entries, &count)) {
            for (int i = 0; i < count && i < std::ssize(palette); ++i) {
                palette[i] = MakePixel(entries[i].red, entries[i].green, entries[i].blue);
            }
        }
    }

    Transparency ReadTransparency(std::vector<Pixel>& palette, const GammaTable& gamma) const {
        using Mode = Transparency::Mode;
        if (m_colorType & PNG_COLOR_MASK_ALPHA) {
            return {m_colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? Mode::GreyAlpha : Mode::Alpha};
        }
        png_bytep alphas = nullptr;
        int count = 0;
        png_color_16p color = nullptr;
        if (!png_get_tRNS(m_png, m_info, &alphas, &count, &color)) {
            return {};
        }
        if (m_colorType == PNG_COLOR_TYPE_PALETTE) {
            for (int i = 0; i < count && i < std::ssize(palette); ++i) {
                palette[i] = (palette[i] & ~kOpaque) | MakePixel(0, 0, 0, alphas[i]);
            }
            return {Mode::PaletteAlpha};
        }
        const auto strip = [this](int sample) { return m_depth == 16 ? sample >> 8 : sample & ((1 << m_depth) - 1); };
        if (m_colorType == PNG_COLOR_TYPE_RGB) {
            Pixel key = MakePixel(strip(color->red), strip(color->green), strip(color->blue));
            gamma.Correct({&key, 1});
            return {Mode::RgbKey, ToColor(key)};
        }
        Pixel& entry = palette[strip(color->gray)];
        if (m_depth >= 8) {
            return {Mode::GreyKey, ToColor(entry)};
        }
        entry &= ~kOpaque;
        return {Mode::PaletteAlpha};
    }

    ByteView m_rest;
    png_structp m_png;
    png_infop m_info;
    PngResult m_failure = PngResult::Damaged;
    QSize m_size;
    int m_depth = 0;
    int m_colorType = 0;
};

}  // namespace

bool HasPngSignature(ByteView file) {
    return file.size() >= kSignatureSize && png_sig_cmp(file.data(), 0, kSignatureSize) == 0;
}

std::optional<QSize> GetPngSize(ByteView file) {
    if (!HasPngSignature(file) || file.size() < kHeightAt + 4 || std::memcmp(&file[kHeaderTagAt], "IHDR", 4) != 0) {
        return std::nullopt;
    }
    const QSize size(static_cast<int>(LoadBe32(&file[kWidthAt])), static_cast<int>(LoadBe32(&file[kHeightAt])));
    return size.isEmpty() ? std::nullopt : std::optional(size);
}

PngResult PngLoadDib(ByteView file, Dib& dib, Transparency& transparency) {
    transparency = {};
    const auto size = GetPngSize(file);
    const PngResult result = size && ExceedsLimit(*size, kMaxPictureBytes)
                                 ? PngResult::NoMemory
                                 : PngReader(file).PngReadToDib(dib, transparency);
    if (result != PngResult::Ok) {
        dib = {};
    }
    return result;
}

}  // namespace kuralim::pictures
