#include "viewer/printing.h"

#include <QLibrary>
#include <cstddef>
#include <cstdio>

#include "base/memory_seam.h"
#include "base/places.h"
#include "desktop/mascot_box.h"
#include "pictures/qt_text.h"

namespace kuralim::viewer {
namespace {

// Given by the build to this file and to the module's.
constexpr PrintBuild kThisBuild = MakePrintBuild(KURALIM_VERSION);

/// More than the module and Qt's printing with the print server's library take of address space as they load.
constexpr std::size_t kMemoryToLoadPrinting = 64 * 1024 * 1024;

QString Describe(const PrintBuild& build) {
    return QString("%1 (%2, %3)").arg(build.version.data()).arg(build.document).arg(build.note);
}

}  // namespace

PrintEntry LoadPrintModule(const Path& file, QString& error) {
    QLibrary module(ToQtPath(file));
    // Whatever the module lacks is found now, not in the middle of a job.
    module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!module.load()) {
        error = module.errorString();
        return nullptr;
    }
    PrintBuild built;
    if (const auto build = reinterpret_cast<PrintBuildEntry>(module.resolve(kPrintBuildEntry))) {
        build(&built);
    }
    const auto entry = reinterpret_cast<PrintEntry>(module.resolve(kPrintEntry));
    if (built != kThisBuild || entry == nullptr) {
        error = QString("%1 is of build %2, not %3").arg(module.fileName(), Describe(built), Describe(kThisBuild));
        module.unload();
        return nullptr;
    }
    // Once loaded it stays, like the Qt libraries it brings.
    return entry;
}

bool StartPrinting(QWidget* parent, const CKrbrowsDoc& document, const CNoteFile& note, int currentPage) {
    static PrintEntry print = nullptr;
    if (print == nullptr) {
        QString error;
        print = LoadPrintModule(SiblingProgram(Path::FromUtf8(kPrintModule)), error);
        if (print == nullptr) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
        }
    }
    if (print != nullptr) {
        return print(parent, document, note, currentPage);
    }
    // The module and the libraries it brings are mapped as it loads, which fails in a program short of address space.
    if (!HasMemoryFor(kMemoryToLoadPrinting)) {
        desktop::ShowMessage(parent, "確認", kJobNotStarted);
        return true;
    }
    desktop::ShowMessage(parent, "PrinterError", "印刷の部品が見つからないため、印刷できません。");
    return true;
}

}  // namespace kuralim::viewer
