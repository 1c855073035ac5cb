#include <gmock/gmock.h>

#include "kit/places.h"

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    static const kuralim::kit::RunFolder run;
    const kuralim::kit::TestPc pc;
    return RUN_ALL_TESTS();
}
