#include "kit/qt/run_tests.h"

int main(int argc, char** argv) {
    return kuralim::kit::RunQtTests(argc, argv, {KURALIM_TEST_SCREEN_WIDTH, KURALIM_TEST_SCREEN_HEIGHT});
}
