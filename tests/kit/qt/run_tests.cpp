#include "kit/qt/run_tests.h"

#include <gmock/gmock.h>
#include <QApplication>
#include <fstream>

#include "desktop/application.h"
#include "kit/places.h"

namespace kuralim::kit {

int RunQtTests(int argc, char** argv, QSize screen) {
    testing::InitGoogleMock(&argc, argv);
    static const RunFolder run;
    const TestPc pc;
    if (screen.isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else {
        // For the tests that need a screen of that size, such as the smallest that the programs serve.
        const std::string configuration = (pc.temp / "screen.json").Utf8();
        std::ofstream(configuration) << "{\"screens\": [{\"name\": \"test\", \"x\": 0, \"y\": 0, \"width\": "
                                     << screen.width() << ", \"height\": " << screen.height()
                                     << ", \"logicalDpi\": 96, \"logicalBpp\": 32, \"dpr\": 1}]}\n";
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + configuration.c_str());
    }
    const QApplication application(argc, argv);
    desktop::SetUpDesktop();
    return RUN_ALL_TESTS();
}

}  // namespace kuralim::kit
