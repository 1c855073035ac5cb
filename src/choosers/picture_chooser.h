#pragma once

#include "choosers/chooser_dialog.h"

namespace kuralim::choosers {

/// Chooses a picture or a text file from thumbnails.
class CPictureChooserDlg : public ChooserDialog {
public:
    enum class Mode {
        Picture,
        /// Also offers the scanner, and hints that Ctrl turns the stamp.
        Stamp,
        Text,
    };

    CPictureChooserDlg(FolderHost& host, QWidget* parent, Mode mode);

private:
    void FitScreen();
};

}  // namespace kuralim::choosers
