#pragma once

#include <QDialog>

#include "choosers/folder_host.h"

namespace kuralim::choosers {

/// Shows one picture file at its natural size; a GIF of several images is animated.
class CPreviewDlg : public QDialog {
public:
    /// What the second button offers.
    enum class Mode { Choose, Delete };

    CPreviewDlg(FolderHost& host, QWidget* parent, const Path& file, Mode mode);

    /// True for the second button. A picture that cannot be shown is reported, and gives false.
    bool Run();

private:
    FolderHost& m_host;
    Path m_file;
};

}  // namespace kuralim::choosers
