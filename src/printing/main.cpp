#include "printing/app.h"

int main(int argc, char** argv) {
    return kuralim::printing::CBatchPrintApp(argc, argv).InitInstance();
}
