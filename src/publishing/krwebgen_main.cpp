#include "publishing/ui/converter/converter_app.h"

int main(int argc, char** argv) {
    return kuralim::publishing::WebGenMain(argc, argv);
}
