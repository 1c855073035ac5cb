#include "viewer/printing.h"

#include <QLibrary>
#include <cstdio>

#include "base/places.h"
#include "desktop/mascot_box.h"
#include "imaging/pictures/qt_text.h"

namespace kuralim::viewer {
namespace {

PrintEntry LoadPrinting() {
    // Once loaded it stays, like the Qt libraries it brings.
    static PrintEntry entry = nullptr;
    if (entry == nullptr) {
        QLibrary module(ToQtPath(SiblingProgram(Path::FromUtf8(kPrintModule))));
        module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        entry = reinterpret_cast<PrintEntry>(module.resolve(kPrintEntry));
        if (entry == nullptr) {
            std::fprintf(stderr, "%s\n", qPrintable(module.errorString()));
        }
    }
    return entry;
}

}  // namespace

void StartPrinting(QWidget* parent, const CKrbrowsDoc& document, const CNoteFile& note, int currentPage) {
    if (const PrintEntry print = LoadPrinting()) {
        print(parent, document, note, currentPage);
    } else {
        desktop::ShowMessage(parent, "PrinterError", "印刷の部品が見つからないため、印刷できません。");
    }
}

}  // namespace kuralim::viewer
