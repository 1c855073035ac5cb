#include "editor/core/program.h"

int main(int argc, char** argv) {
    return kuralim::editor::RunEditor(argc, argv);
}
