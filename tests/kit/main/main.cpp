#include <gmock/gmock.h>

#include "kit/places.h"

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    const kuralim::kit::TestPc pc;
    return RUN_ALL_TESTS();
}
