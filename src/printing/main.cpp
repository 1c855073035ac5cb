#include "desktop/image_workers.h"
#include "printing/app.h"

int main(int argc, char** argv) {
    return kuralim::desktop::EndOfRun(kuralim::printing::CBatchPrintApp(argc, argv).InitInstance());
}
