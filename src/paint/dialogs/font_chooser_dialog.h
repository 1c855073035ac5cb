#pragma once

#include "paint/dialogs/option_dialogs.h"

namespace kuralim::paint {

class CColorPaletteDlg;

/// The school's faces and sizes as samples, and the way to all other fonts.
class CFontChooserDlg : public OptionDialog {
public:
    CFontChooserDlg(QWidget& parent, PaintHost& host, CColorPaletteDlg& palette);

    /// A sample changes only face and size. Another font brings its own style, and may change the left button's colour.
    void Run(TextFont& font);

private:
    /// False when cancelled.
    bool OnOtherFont(TextFont& font);

    CColorPaletteDlg& m_palette;
};

}  // namespace kuralim::paint
