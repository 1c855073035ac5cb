// A scanner for the tests, with no threads: every call does its work and returns. What it does comes from the lines
// "outcome NAME" and "layout NAME" in kuralim.conf in SANE_CONFIG_DIR, which its options of those names show and can
// change. Outcomes:
//   picture     a picture of 60 x 40 pixels, or as many as the line "size WIDTH HEIGHT" asks, each pixel (x * 4, y * 4,
//   128) in colour, y * 4 in grey no-paper    sane_start fails jammed      half the picture, then SANE_STATUS_JAMMED
//   io-error    half the picture, then SANE_STATUS_IO_ERROR
//   cancelled   half the picture, then SANE_STATUS_CANCELLED, as when the scanner's own button stops it
//   endless     one row every few milliseconds, never ending
// Layouts of a colour picture:
//   rgb         one frame of 8-bit samples
//   three-pass  a frame of each channel, as older scanners deliver them
//   rgb16       one frame of 16-bit samples
//   hand        as rgb, but the number of lines is not known beforehand, as with hand scanners
// Each call of init, exit, open and close is added as a line to kuralim.log beside it, so that a test can tell that
// everything opened was closed again.
#include <sane/sane.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

const char* const kOutcomes[] = {"picture", "no-paper", "jammed", "io-error", "cancelled", "endless", nullptr};
const char* const kLayouts[] = {"rgb", "three-pass", "rgb16", "hand", nullptr};
const char* const kModes[] = {"Color", "Gray", nullptr};

enum Option { kCount, kMode, kOutcome, kLayout, kOptions };

std::string ConfigFile(const char* name) {
    const char* folder = std::getenv("SANE_CONFIG_DIR");
    return std::string(folder ? folder : ".") + "/" + name;
}

void Log(const char* call) {
    std::ofstream(ConfigFile("kuralim.log"), std::ios::app) << call << "\n";
}

struct Device {
    bool open = false;
    bool scanning = false;
    bool color = true;
    int width = 60;
    int height = 40;
    std::string outcome = "picture";
    std::string layout = "rgb";
    int frame = 0;  // of three-pass scans, the channel
    int row = 0;
    int column = 0;  // bytes of the row already delivered
};

Device g_device;

const SANE_Device kDescription = {"standin", "Kuralim", "stand-in scanner", "flatbed scanner"};
const SANE_Device* const kList[] = {&kDescription, nullptr};

SANE_Option_Descriptor Describe(int option) {
    SANE_Option_Descriptor description{};
    description.cap = SANE_CAP_SOFT_SELECT | SANE_CAP_SOFT_DETECT;
    switch (option) {
    case kCount:
        description.title = "Number of options";
        description.type = SANE_TYPE_INT;
        description.size = sizeof(SANE_Word);
        description.cap = SANE_CAP_SOFT_DETECT;
        break;
    case kMode:
        description.name = "mode";
        description.title = "Scan mode";
        description.type = SANE_TYPE_STRING;
        description.size = 16;
        description.constraint_type = SANE_CONSTRAINT_STRING_LIST;
        description.constraint.string_list = kModes;
        break;
    default:
        description.name = option == kOutcome ? "outcome" : "layout";
        description.title = option == kOutcome ? "What the scan does" : "How a colour picture is delivered";
        description.type = SANE_TYPE_STRING;
        description.size = 16;
        description.constraint_type = SANE_CONSTRAINT_STRING_LIST;
        description.constraint.string_list = option == kOutcome ? kOutcomes : kLayouts;
        break;
    }
    return description;
}

template <std::size_t N>
bool IsOneOf(const char* const (&names)[N], const std::string& name) {
    return std::any_of(std::begin(names), std::end(names) - 1, [&](const char* known) { return name == known; });
}

std::uint8_t Sample(int x, int y, int channel) {
    const int values[] = {x * 4, y * 4, 128};
    return static_cast<std::uint8_t>(values[channel]);
}

bool ThreePass() {
    return g_device.color && g_device.layout == "three-pass";
}
int Channels() {
    return g_device.color && !ThreePass() ? 3 : 1;
}
int SampleBytes() {
    return g_device.color && g_device.layout == "rgb16" ? 2 : 1;
}
int RowBytes() {
    return g_device.width * Channels() * SampleBytes();
}

}  // namespace

extern "C" {

SANE_Status sane_kuralim_init(SANE_Int* version, SANE_Auth_Callback) {
    Log("init");
    if (version) {
        *version = SANE_VERSION_CODE(SANE_CURRENT_MAJOR, 0, 0);
    }
    g_device = {};
    return SANE_STATUS_GOOD;
}

void sane_kuralim_exit() {
    Log("exit");
}

SANE_Status sane_kuralim_get_devices(const SANE_Device*** list, SANE_Bool) {
    *list = const_cast<const SANE_Device**>(kList);
    return SANE_STATUS_GOOD;
}

SANE_Status sane_kuralim_open(SANE_String_Const name, SANE_Handle* handle) {
    if (g_device.open || (name[0] && std::strcmp(name, kDescription.name) != 0)) {
        return g_device.open ? SANE_STATUS_DEVICE_BUSY : SANE_STATUS_INVAL;
    }
    Log("open");
    g_device = {};
    g_device.open = true;
    std::ifstream conf(ConfigFile("kuralim.conf"));
    for (std::string line; std::getline(conf, line);) {
        std::istringstream words(line);
        std::string key, value;
        words >> key;
        if (key == "size") {
            int width = 0, height = 0;
            if (words >> width >> height && width > 0 && height > 0 && width <= 4000 && height <= 4000) {
                g_device.width = width;
                g_device.height = height;
            }
        } else if (words >> value && key == "outcome" && IsOneOf(kOutcomes, value)) {
            g_device.outcome = value;
        } else if (key == "layout" && IsOneOf(kLayouts, value)) {
            g_device.layout = value;
        }
    }
    *handle = &g_device;
    return SANE_STATUS_GOOD;
}

void sane_kuralim_close(SANE_Handle) {
    Log("close");
    g_device.open = false;
}

const SANE_Option_Descriptor* sane_kuralim_get_option_descriptor(SANE_Handle, SANE_Int option) {
    static std::array<SANE_Option_Descriptor, kOptions> descriptions;
    if (option < 0 || option >= kOptions) {
        return nullptr;
    }
    descriptions[option] = Describe(option);
    return &descriptions[option];
}

SANE_Status sane_kuralim_control_option(SANE_Handle, SANE_Int option, SANE_Action action, void* value, SANE_Int* info) {
    if (info) {
        *info = 0;
    }
    if (option < 0 || option >= kOptions || g_device.scanning || !value) {
        return SANE_STATUS_INVAL;
    }
    char* text = static_cast<char*>(value);
    if (action == SANE_ACTION_GET_VALUE) {
        if (option == kCount) {
            *static_cast<SANE_Int*>(value) = kOptions;
        } else {
            const std::string current = option == kMode      ? kModes[g_device.color ? 0 : 1]
                                        : option == kOutcome ? g_device.outcome
                                                             : g_device.layout;
            std::strncpy(text, current.c_str(), 16);
        }
        return SANE_STATUS_GOOD;
    }
    if (action != SANE_ACTION_SET_VALUE || option == kCount) {
        return SANE_STATUS_INVAL;
    }
    const std::string wanted(text, strnlen(text, 16));
    if (option == kMode && (wanted == kModes[0] || wanted == kModes[1])) {
        g_device.color = wanted == kModes[0];
    } else if (option == kOutcome && IsOneOf(kOutcomes, wanted)) {
        g_device.outcome = wanted;
    } else if (option == kLayout && IsOneOf(kLayouts, wanted)) {
        g_device.layout = wanted;
    } else {
        return SANE_STATUS_INVAL;
    }
    return SANE_STATUS_GOOD;
}

SANE_Status sane_kuralim_get_parameters(SANE_Handle, SANE_Parameters* parameters) {
    const int channel = g_device.frame % 3;
    parameters->format = ThreePass()      ? static_cast<SANE_Frame>(SANE_FRAME_RED + channel)
                         : g_device.color ? SANE_FRAME_RGB
                                          : SANE_FRAME_GRAY;
    parameters->last_frame = !ThreePass() || channel == 2;
    parameters->bytes_per_line = RowBytes();
    parameters->pixels_per_line = g_device.width;
    parameters->lines = g_device.outcome == "endless" || g_device.layout == "hand" ? -1 : g_device.height;
    parameters->depth = 8 * SampleBytes();
    return SANE_STATUS_GOOD;
}

SANE_Status sane_kuralim_start(SANE_Handle) {
    if (g_device.scanning) {
        return SANE_STATUS_DEVICE_BUSY;
    }
    if (g_device.outcome == "no-paper") {
        return SANE_STATUS_NO_DOCS;
    }
    g_device.scanning = true;
    return SANE_STATUS_GOOD;
}

SANE_Status sane_kuralim_read(SANE_Handle, SANE_Byte* data, SANE_Int room, SANE_Int* length) {
    *length = 0;
    if (!g_device.scanning) {
        return SANE_STATUS_CANCELLED;
    }
    const std::string& outcome = g_device.outcome;
    if (outcome == "endless") {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } else if (g_device.row == g_device.height / 2 && outcome != "picture") {
        g_device.scanning = false;
        return outcome == "jammed"     ? SANE_STATUS_JAMMED
               : outcome == "io-error" ? SANE_STATUS_IO_ERROR
                                       : SANE_STATUS_CANCELLED;
    } else if (g_device.row == g_device.height) {
        g_device.scanning = false;
        g_device.row = 0;
        ++g_device.frame;
        return SANE_STATUS_EOF;
    }
    // At most the rest of one row, so that the failures above come between rows.
    const int rowBytes = RowBytes();
    const int count = std::min(room, rowBytes - g_device.column);
    for (int byte = 0; byte < count; ++byte) {
        const int at = g_device.column + byte;
        const int sample = at / SampleBytes();
        const int y = g_device.row % g_device.height;
        // 16-bit samples are in the machine's byte order; their low byte is noise that a reader must drop.
        const bool low = SampleBytes() == 2 && at % 2 == (std::endian::native == std::endian::little ? 0 : 1);
        data[byte] = low               ? 0x5A
                     : !g_device.color ? Sample(sample, y, 1)
                     : ThreePass()     ? Sample(sample, y, g_device.frame % 3)
                                       : Sample(sample / 3, y, sample % 3);
    }
    *length = count;
    g_device.column += count;
    if (g_device.column == rowBytes) {
        g_device.column = 0;
        ++g_device.row;
    }
    return SANE_STATUS_GOOD;
}

void sane_kuralim_cancel(SANE_Handle) {
    g_device.scanning = false;
    g_device.frame = 0;
    g_device.row = 0;
    g_device.column = 0;
}

SANE_Status sane_kuralim_set_io_mode(SANE_Handle, SANE_Bool nonBlocking) {
    return nonBlocking ? SANE_STATUS_UNSUPPORTED : SANE_STATUS_GOOD;
}

SANE_Status sane_kuralim_get_select_fd(SANE_Handle, SANE_Int*) {
    return SANE_STATUS_UNSUPPORTED;
}

}  // extern "C"
