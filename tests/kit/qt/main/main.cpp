#include <gmock/gmock.h>
#include <QApplication>
#include <fstream>
#include <optional>

#include "desktop/application.h"
#include "kit/places.h"
#include "kit/qt/main/test_screen.h"

namespace kuralim::kit {
namespace {

struct ScreenSize {
    int width;
    int height;
};

std::optional<ScreenSize>& AskedScreen() {
    static std::optional<ScreenSize> size;
    return size;
}

}  // namespace

TestScreen::TestScreen(int width, int height) {
    AskedScreen() = ScreenSize{width, height};
}

}  // namespace kuralim::kit

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    const kuralim::kit::TestPc pc;
    if (const auto screen = kuralim::kit::AskedScreen()) {
        // For the tests that need a screen of that size, such as the smallest that the programs serve.
        const std::string configuration = (pc.temp / "screen.json").Utf8();
        std::ofstream(configuration) << "{\"screens\": [{\"name\": \"test\", \"x\": 0, \"y\": 0, \"width\": "
                                     << screen->width << ", \"height\": " << screen->height
                                     << ", \"logicalDpi\": 96, \"logicalBpp\": 32, \"dpr\": 1}]}\n";
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + configuration.c_str());
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const QApplication application(argc, argv);
    kuralim::desktop::SetUpDesktop();
    return RUN_ALL_TESTS();
}
