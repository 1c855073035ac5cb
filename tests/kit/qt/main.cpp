#include <gmock/gmock.h>
#include <QApplication>

#include "kit/places.h"

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    const kuralim::kit::TestPc pc;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
