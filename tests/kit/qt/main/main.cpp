#include "kit/qt/run_tests.h"

int main(int argc, char** argv) {
    return kuralim::kit::RunQtTests(argc, argv);
}
