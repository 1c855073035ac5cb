#pragma once

#include <QWidget>
#include <functional>

#include "choosers/colour_buttons.h"
#include "paint/palettes/color_table.h"

namespace kuralim::paint {

/// Lays cells out down columns of four, filling `grid`.
void ArrangeCells(QWidget& grid, const std::vector<QWidget*>& cells);

/// The 28 cells of the colour table, and the buttons that redefine the current one.
class ColorCells : public QWidget {
public:
    explicit ColorCells(CColorTable& colors);

    /// A cell was clicked or redefined.
    std::function<void(pictures::Color)> onColor;
    std::function<void(pictures::Color)> onRightClick;
    /// Where "他の色" begins, if not at the current cell's colour.
    std::function<pictures::Color()> otherColorStart;

    /// The buttons, for the owner to put into its layout. They are hidden until it shows them, and hide themselves.
    QWidget& Extras() { return *m_extras; }

    /// As a click on that cell does.
    void Choose(int index);
    pictures::Color CurrentColor() const { return m_colors.GetColor(m_current); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void RefreshCells();
    void OnOtherColor();
    void OnStandardColor();

    CColorTable& m_colors;
    std::array<choosers::CColorCellButton*, CColorTable::kCount> m_cells{};
    int m_current = CColorTable::kBlackIndex;
    QWidget* m_extras;
    QWidget* m_standard;
};

}  // namespace kuralim::paint
