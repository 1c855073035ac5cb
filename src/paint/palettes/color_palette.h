#pragma once

#include <optional>

#include "paint/paint_host.h"
#include "paint/paint_options.h"
#include "paint/palettes/color_cells.h"
#include "paint/palettes/palette_window.h"

class QPushButton;

namespace kuralim::paint {

/// Keeps a colour and a gradation for each mouse button; a click on a cell sets that of the button used.
class CColorPaletteDlg : public PaletteWindow {
public:
    CColorPaletteDlg(PaintHost& host, const PaintOptions& options, CColorTable& colors);

    /// The user wants the palette gone.
    std::function<void()> onHide;
    /// Told each new colour of the left button, if set.
    std::function<void(Color)> onLeftColor;

    Color GetDrawColor(Qt::MouseButton button) const { return SideOf(button).color->GetColor(); }
    /// The button's preset, only while the palette shows gradations.
    std::optional<int> GetGradation(Qt::MouseButton button) const;
    void SetLeftColor(Color color);
    /// Disabling goes back to colours.
    void EnableGradation(bool enabled);

protected:
    void OnCloseRequest() override { onHide(); }

private:
    /// What one button of the pictured mouse shows.
    struct Side {
        choosers::CColorCellButton* color = nullptr;
        choosers::CGradationButton* gradation = nullptr;
    };

    QLayout* MakeModeButtons();
    QWidget* MakeGradationCells();
    QLayout* MakeMouse();
    const Side& SideOf(Qt::MouseButton button) const { return button == Qt::LeftButton ? m_left : m_right; }
    void SetMode(bool gradations);
    void OnHide();

    PaintHost& m_host;
    bool m_liftsWhenEnlarged;
    QPushButton* m_colorMode = nullptr;
    QPushButton* m_gradationMode = nullptr;
    ColorCells* m_colorCells;
    QWidget* m_gradationCells = nullptr;
    QWidget* m_hint = nullptr;
    Side m_left;
    Side m_right;
};

}  // namespace kuralim::paint
