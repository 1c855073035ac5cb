#include <QtGlobal>

#include "viewer/print/print_job.h"
#include "viewer/printing.h"

// The module's entries; the rest of what printing needs is bound to the program's own copy when it is loaded.
extern "C" Q_DECL_EXPORT bool KuralimPrintNote(QWidget* parent, const kuralim::viewer::CKrbrowsDoc& document,
                                               const kuralim::viewer::CNoteFile& note, int currentPage) {
    return kuralim::viewer::PrintNote(parent, document, note, currentPage);
}

extern "C" Q_DECL_EXPORT void KuralimPrintBuild(kuralim::viewer::PrintBuild* build) {
    *build = kuralim::viewer::MakePrintBuild(KURALIM_VERSION);
}

static_assert(std::is_same_v<decltype(&KuralimPrintNote), kuralim::viewer::PrintEntry>);
static_assert(std::is_same_v<decltype(&KuralimPrintBuild), kuralim::viewer::PrintBuildEntry>);
