#include <gmock/gmock.h>
#include <QApplication>

#include "desktop/application.h"
#include "kit/places.h"

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    const kuralim::kit::TestPc pc;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QApplication application(argc, argv);
    kuralim::desktop::SetUpDesktop();
    return RUN_ALL_TESTS();
}
