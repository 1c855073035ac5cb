#pragma once

#include <array>
#include <functional>

#include "paint/paint_host.h"
#include "paint/palettes/palette_window.h"

class QToolButton;

namespace kuralim::paint {

/// One button for each tool and one for the colour palette. It only reports; the canvas says which button is down.
class CToolPaletteDlg : public PaletteWindow {
public:
    explicit CToolPaletteDlg(PaintHost& host);

    std::function<void(ToolId)> onTool;
    /// A double click, or the menu key: the tool's options.
    std::function<void(ToolId)> onDoubleClick;
    std::function<void()> onColors;

    void SetCurrentTool(ToolId tool);
    void SetColorButtonPressed(bool pressed);

    SelectionShape Shape() const { return m_shape; }
    /// Asks for the selection's shape; false when cancelled.
    bool ChooseShape();

private:
    std::array<QToolButton*, kToolCount> m_tools{};
    QToolButton* m_colors;
    SelectionShape m_shape = SelectionShape::Rectangle;
};

}  // namespace kuralim::paint
