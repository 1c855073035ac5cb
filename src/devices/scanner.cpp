#include "devices/scanner.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <cstring>
#include <memory>
#include <mutex>

#include "base/bytes.h"
#include "devices/lazy_library.h"

namespace kuralim::desktop {
namespace {

using pictures::Dib;
using pictures::Pixel;

struct SaneLibrary : LazyLibrary {
    SaneLibrary() : LazyLibrary({"libsane.so.1"}) {}

    KURALIM_LAZY_FUNCTION(sane_cancel);
    KURALIM_LAZY_FUNCTION(sane_close);
    KURALIM_LAZY_FUNCTION(sane_control_option);
    KURALIM_LAZY_FUNCTION(sane_exit);
    KURALIM_LAZY_FUNCTION(sane_get_devices);
    KURALIM_LAZY_FUNCTION(sane_get_option_descriptor);
    KURALIM_LAZY_FUNCTION(sane_get_parameters);
    KURALIM_LAZY_FUNCTION(sane_init);
    KURALIM_LAZY_FUNCTION(sane_open);
    KURALIM_LAZY_FUNCTION(sane_read);
    KURALIM_LAZY_FUNCTION(sane_start);
};

const SaneLibrary& Sane() {
    static const SaneLibrary functions;
    return functions;
}

/// SANE has one state for the whole process, so its users take turns.
class SaneSession {
public:
    SaneSession()
        : m_turn(Turn()), m_ready(Sane().IsLoaded() && Sane().sane_init(nullptr, nullptr) == SANE_STATUS_GOOD) {}
    ~SaneSession() {
        if (m_ready) {
            Sane().sane_exit();
        }
    }

    explicit operator bool() const { return m_ready; }

private:
    static std::mutex& Turn() {
        static std::mutex turn;
        return turn;
    }

    std::scoped_lock<std::mutex> m_turn;
    bool m_ready;
};

void PreferColor(SANE_Handle device) {
    for (int number = 1; const SANE_Option_Descriptor* option = Sane().sane_get_option_descriptor(device, number);
         ++number) {
        if (option->type == SANE_TYPE_STRING && option->name && std::strcmp(option->name, SANE_NAME_SCAN_MODE) == 0) {
            std::string mode = SANE_VALUE_SCAN_MODE_COLOR;
            mode.resize(std::max<std::size_t>(option->size, mode.size()));
            Sane().sane_control_option(device, number, SANE_ACTION_SET_VALUE, mode.data(), nullptr);
            return;
        }
    }
}

/// Empty on failure. Hand scanners do not know their length beforehand, so it is read to its end.
Bytes ReadFrame(SANE_Handle device, const std::stop_token& stop) {
    Bytes frame;
    Bytes buffer(1 << 16);
    while (!stop.stop_requested() && std::ssize(frame) <= pictures::kMaxPictureBytes) {
        SANE_Int length = 0;
        const SANE_Status status =
            Sane().sane_read(device, buffer.data(), static_cast<SANE_Int>(buffer.size()), &length);
        if (status != SANE_STATUS_GOOD) {
            return status == SANE_STATUS_EOF ? frame : Bytes();
        }
        frame.insert(frame.end(), buffer.begin(), buffer.begin() + length);
    }
    return {};
}

/// One channel of one pixel, as a byte.
int SampleAt(const std::uint8_t* row, int x, int channel, const SANE_Parameters& layout) {
    const int channels = layout.format == SANE_FRAME_RGB ? 3 : 1;
    channel %= channels;
    if (layout.depth == 1) {
        const bool set = row[x / 8 * channels + channel] >> (7 - x % 8) & 1;
        // A set bit is black in line art and full intensity in colour.
        return set == (layout.format == SANE_FRAME_GRAY) ? 0 : 255;
    }
    const int sample = x * channels + channel;
    return layout.depth == 16 ? LoadLe16(row + sample * 2) >> 8 : row[sample];
}

/// The channels that a frame holds: three-pass scanners deliver one at a time.
Pixel ChannelsOf(SANE_Frame format) {
    switch (format) {
    case SANE_FRAME_RED: return pictures::MakePixel(255, 0, 0);
    case SANE_FRAME_GREEN: return pictures::MakePixel(0, 255, 0);
    case SANE_FRAME_BLUE: return pictures::MakePixel(0, 0, 255);
    default: return pictures::MakePixel(255, 255, 255);
    }
}

bool IsSound(const SANE_Parameters& layout) {
    const std::int64_t rowBytes = (std::int64_t{layout.pixels_per_line} * layout.depth + 7) / 8;
    return (layout.depth == 1 || layout.depth == 8 || layout.depth == 16) && layout.format <= SANE_FRAME_BLUE &&
           rowBytes > 0 && layout.bytes_per_line >= rowBytes * (layout.format == SANE_FRAME_RGB ? 3 : 1);
}

bool AddFrame(Dib& dib, const SANE_Parameters& layout, ByteView frame) {
    const QSize size(layout.pixels_per_line, static_cast<int>(frame.size() / layout.bytes_per_line));
    if (dib.IsEmpty()) {
        dib = Dib::Create(size, 24);
    }
    if (dib.IsEmpty() || dib.Size() != size) {
        return false;
    }
    const Pixel channels = ChannelsOf(layout.format);
    for (int y = 0; y < size.height(); ++y) {
        const std::uint8_t* row = &frame[static_cast<std::size_t>(y) * layout.bytes_per_line];
        for (int x = 0; x < size.width(); ++x) {
            dib.PixelRow(y)[x] |=
                channels & pictures::MakePixel(SampleAt(row, x, 0, layout), SampleAt(row, x, 1, layout),
                                               SampleAt(row, x, 2, layout));
        }
    }
    return true;
}

Dib ReadPicture(SANE_Handle device, const std::stop_token& stop) {
    Dib dib;
    SANE_Parameters layout{};
    do {
        if (Sane().sane_start(device) != SANE_STATUS_GOOD ||
            Sane().sane_get_parameters(device, &layout) != SANE_STATUS_GOOD || !IsSound(layout) ||
            !AddFrame(dib, layout, ReadFrame(device, stop))) {
            return {};
        }
    } while (!layout.last_frame);
    return dib;
}

}  // namespace

std::vector<ScannerDevice> ListScanners() {
    const SaneSession sane;
    const SANE_Device** found = nullptr;
    std::vector<ScannerDevice> devices;
    if (sane && Sane().sane_get_devices(&found, SANE_FALSE) == SANE_STATUS_GOOD) {
        for (; *found; ++found) {
            devices.push_back({(*found)->name, QString("%1 %2").arg((*found)->vendor, (*found)->model)});
        }
    }
    return devices;
}

Dib Scan(const ScannerDevice& device, std::stop_token stop) {
    const SaneSession sane;
    SANE_Handle handle = nullptr;
    if (!sane || Sane().sane_open(device.name.c_str(), &handle) != SANE_STATUS_GOOD) {
        return {};
    }
    PreferColor(handle);
    Dib dib = ReadPicture(handle, stop);
    Sane().sane_cancel(handle);
    Sane().sane_close(handle);
    return dib;
}

}  // namespace kuralim::desktop
