#pragma once

#include "paint/tools/figures.h"
#include "paint/tools/freehand.h"
#include "paint/tools/laying.h"
#include "paint/tools/selection.h"
#include "paint/tools/stamp.h"

namespace kuralim::paint {

class CColorPaletteDlg;

/// One object for each tool, and the dialogs that hand some of them their picture or text. Each Take is false when
/// the user gave up or there was nothing to take; the tool is then as it was.
class ToolBox {
public:
    explicit ToolBox(Board& board) : m_board(board) {}

    CPaintTool& Get(ToolId tool);
    CSelectTool& Selection() { return m_selection; }

    /// From the picture chooser, which also leads to the scanner. Shift keeps the size and Ctrl turns the picture.
    bool TakeStampFromChooser();
    bool TakeStampFromFile(const Path& file, bool mayTurn);
    bool TakeStampFromClipboard();
    bool TakeStamp(const QImage& image);
    bool TakeText(CColorPaletteDlg& palette);
    bool TakeGraphPaper();

private:
    /// Null when it is no picture, or too large, which the user is told.
    QImage LoadPicture(const Path& file) const;
    int ChooseTurn(const QImage& image) const;

    using Style = CShapeTool::Style;

    Board& m_board;
    CPencilTool m_pencil{m_board};
    CEraserTool m_eraser{m_board};
    CSelectTool m_selection{m_board};
    CLineTool m_line{m_board};
    CRectTool m_rectangle{m_board, Style::Outline};
    CRectTool m_filledRectangle{m_board, Style::Filled};
    CCircleTool m_circle{m_board, Style::Outline};
    CCircleTool m_filledCircle{m_board, Style::Filled};
    CEllipseTool m_ellipse{m_board, Style::Outline};
    CEllipseTool m_filledEllipse{m_board, Style::Filled};
    CFloodFillTool m_floodFill{m_board};
    CStampTool m_stamp{m_board};
    CSprayTool m_spray{m_board};
    CArrowTool m_arrow{m_board};
    CTextTool m_text{m_board};
    CNumberLineTool m_numberLine{m_board};
    CGraphPaperTool m_graphPaper{m_board};
};

}  // namespace kuralim::paint
