#pragma once

#include <QDialog>

#include "paint/paint_host.h"

namespace kuralim::paint {

/// Shows a picture turned either way and asks which is meant.
class CChooseOneDlg : public QDialog {
public:
    static constexpr int kAnticlockwise = 1;
    static constexpr int kClockwise = -1;

    CChooseOneDlg(PaintHost& host, const QImage& picture);

    /// The quarter turns anticlockwise; 0 when cancelled.
    int Run();

private:
    int m_quarters = 0;
};

}  // namespace kuralim::paint
