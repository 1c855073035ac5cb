#include <gmock/gmock.h>
#include <QApplication>
#include <fstream>

#include "desktop/application.h"
#include "kit/places.h"

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    const kuralim::kit::TestPc pc;
#ifdef KURALIM_TEST_SCREEN_WIDTH
    // For the tests that need a screen of that size, such as the smallest that the programs serve.
    const std::string configuration = (pc.temp / "screen.json").Utf8();
    std::ofstream(configuration) << "{\"screens\": [{\"name\": \"test\", \"x\": 0, \"y\": 0, \"width\": "
                                 << KURALIM_TEST_SCREEN_WIDTH << ", \"height\": " << KURALIM_TEST_SCREEN_HEIGHT
                                 << ", \"logicalDpi\": 96, \"logicalBpp\": 32, \"dpr\": 1}]}\n";
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + configuration.c_str());
#else
    qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    const QApplication application(argc, argv);
    kuralim::desktop::SetUpDesktop();
    return RUN_ALL_TESTS();
}
