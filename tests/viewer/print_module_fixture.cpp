#include <QtGlobal>
#include <cstdlib>

#include "viewer/printing.h"

// Stands for a printing module from another build: one of an older version, one from before modules said which build
// they come from, or one that needs what this build lacks.

#ifdef KURALIM_UNRESOLVED
extern "C" void KuralimPrintNowhere();
#endif

extern "C" Q_DECL_EXPORT bool KuralimPrintNote(QWidget*, const kuralim::viewer::CKrbrowsDoc&,
                                               const kuralim::viewer::CNoteFile&, int) {
#ifdef KURALIM_UNRESOLVED
    KuralimPrintNowhere();
#endif
    std::abort();
}

#ifdef KURALIM_VERSION
extern "C" Q_DECL_EXPORT void KuralimPrintBuild(kuralim::viewer::PrintBuild* build) {
    *build = kuralim::viewer::MakePrintBuild(KURALIM_VERSION);
}
#endif
