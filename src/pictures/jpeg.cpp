#include "pictures/jpeg.h"

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE declared

#include <jerror.h>
#include <jpeglib.h>

namespace kuralim::pictures {
namespace {

constexpr std::uint8_t kMarker = 0xFF;
constexpr std::uint8_t kStartOfImage = 0xD8;
constexpr std::uint8_t kEndOfImage = 0xD9;

/// Each scan of a progressive file passes over the whole picture; real files have about ten.
constexpr int kMaxScans = 100;

/// Print files store inks inverted: each of the first three bytes is the light that black leaves.
Pixel InksToPixel(Pixel inks) {
    const int light = AlphaOf(inks);
    return MakePixel(BlueOf(inks) * light / 255, GreenOf(inks) * light / 255, RedOf(inks) * light / 255);
}

class JpegReader {
public:
    explicit JpegReader(ByteView file) : m_file(file) {
        m_info.err = jpeg_std_error(&m_errors);
        m_errors.error_exit = Fail;
        m_errors.emit_message = OnMessage;
        m_progress.progress_monitor = OnProgress;
        m_info.client_data = this;
    }
    ~JpegReader() { jpeg_destroy_decompress(&m_info); }
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;

    // libjpeg reports errors by longjmp, so these two hold nothing that has a destructor.

    bool ReadHeader() {
        if (setjmp(m_recovery) != 0) {
            return false;
        }
        jpeg_create_decompress(&m_info);
        m_info.progress = &m_progress;
        jpeg_mem_src(&m_info, m_file.data(), m_file.size());
        return jpeg_read_header(&m_info, TRUE) == JPEG_HEADER_OK;
    }

    bool ReadRows(Dib& dib) {
        if (setjmp(m_recovery) != 0) {
            return false;
        }
        if (!IsGrey() && !HasInks()) {
            m_info.out_color_space = JCS_EXT_BGRA;
        }
        jpeg_start_decompress(&m_info);
        for (int y = 0; y < dib.Height(); ++y) {
            JSAMPROW row = IsGrey() ? dib.IndexRow(y) : reinterpret_cast<JSAMPROW>(dib.PixelRow(y));
            jpeg_read_scanlines(&m_info, &row, 1);
        }
        return true;
    }

    QSize Size() const { return QSize(m_info.image_width, m_info.image_height); }
    bool IsGrey() const { return m_info.out_color_space == JCS_GRAYSCALE; }
    bool HasInks() const { return m_info.out_color_space == JCS_CMYK; }

private:
    static JpegReader& Owner(j_common_ptr info) { return *static_cast<JpegReader*>(info->client_data); }

    [[noreturn]] static void Fail(j_common_ptr info) { std::longjmp(Owner(info).m_recovery, 1); }

    /// libjpeg would fill up a file that is cut short with grey. One that only lacks its end marker is whole.
    static void OnMessage(j_common_ptr info, int) {
        JpegReader& reader = Owner(info);
        reader.m_pastEnd = reader.m_pastEnd || info->err->msg_code == JWRN_JPEG_EOF;
        if (reader.m_pastEnd && info->err->msg_code == JWRN_HIT_MARKER) {
            Fail(info);
        }
    }

    static void OnProgress(j_common_ptr info) {
        if (Owner(info).m_info.input_scan_number > kMaxScans) {
            Fail(info);
        }
    }

    ByteView m_file;
    jpeg_decompress_struct m_info{};
    jpeg_error_mgr m_errors{};
    jpeg_progress_mgr m_progress{};
    std::jmp_buf m_recovery{};
    bool m_pastEnd = false;
};

}  // namespace

bool IsJpegData(ByteView file) {
    for (std::size_t at = 0; at + 2 < file.size(); ++at) {
        if (file[at] != kMarker) {
            continue;
        }
        const std::uint8_t marker = file[++at];
        if (marker == kStartOfImage || marker == kEndOfImage) {
            return marker == kStartOfImage && file[at + 1] == kMarker;
        }
    }
    return false;
}

std::optional<QSize> CPicture::GetSize(ByteView file) {
    JpegReader reader(file);
    return reader.ReadHeader() ? std::optional(reader.Size()) : std::nullopt;
}

Dib CPicture::LoadToDib(ByteView file) {
    JpegReader reader(file);
    Dib dib = reader.ReadHeader() ? Dib::Create(reader.Size(), reader.IsGrey() ? 8 : 24) : Dib();
    if (dib.IsEmpty() || !reader.ReadRows(dib)) {
        return {};
    }
    for (int grey = 0; grey < std::ssize(dib.Palette()); ++grey) {
        dib.Palette()[grey] = MakePixel(grey, grey, grey);
    }
    if (reader.HasInks()) {
        for (Pixel& pixel : dib.Pixels()) {
            pixel = InksToPixel(pixel);
        }
    }
    return dib;
}

}  // namespace kuralim::pictures
