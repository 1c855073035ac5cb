#include <QtGlobal>

#include "viewer/printing.h"

// Stands for a printing module from another build: one of an older version, or one from before modules said which
// build they come from.

extern "C" Q_DECL_EXPORT void KuralimPrintNote(QWidget*, const kuralim::viewer::CKrbrowsDoc&,
                                               const kuralim::viewer::CNoteFile&, int) {
    std::abort();
}

#ifdef KURALIM_VERSION
extern "C" Q_DECL_EXPORT void KuralimPrintBuild(kuralim::viewer::PrintBuild* build) {
    *build = kuralim::viewer::MakePrintBuild(KURALIM_VERSION);
}
#endif
