#pragma once

#include <QDialog>
#include <optional>

#include "formats/wording.h"
#include "paint/palettes/color_table.h"

namespace kuralim::paint {

class ColorCells;

/// Chooses one of the sixteen colours that text can have.
class CJumpColorDlg : public QDialog {
public:
    enum class Mode { JumpButton, StandardText, SelectedText };

    CJumpColorDlg(QWidget* parent, Mode mode, bool colorTips);

    /// The index of the standard colour; nothing when cancelled.
    std::optional<int> Run();

private:
    std::optional<int> m_chosen;
};

/// Chooses a page's background from the colour table. Cancelling with Ctrl held brings out the buttons that redefine
/// a colour; such changes stay even when the dialog is then cancelled.
class CBackColorDlg : public QDialog {
public:
    CBackColorDlg(QWidget* parent, CColorTable& colors, const Wording& words);

    /// Starts at the cell with the colour `current`, else at the first. Nothing when cancelled.
    std::optional<pictures::Color> Run(pictures::Color current);

    void reject() override;

private:
    CColorTable& m_colors;
    ColorCells* m_cells;
};

}  // namespace kuralim::paint
