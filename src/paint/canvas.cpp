#include "paint/canvas.h"

#include <QWidget>

#include "paint/dialogs/option_dialogs.h"
#include "paint/palettes/color_palette.h"
#include "paint/palettes/tool_palette.h"
#include "paint/tool_box.h"
#include "paint/undo_store.h"

namespace kuralim::paint {

CPaintCanvas::CPaintCanvas(PaintHost& host, const PaintOptions& options)
    : m_host(host), m_board{host, options}, m_tools(std::make_unique<ToolBox>(m_board)) {
    m_scrollTimer.callOnTimeout([this] { OnCanvasTimer(); });
}

CPaintCanvas::~CPaintCanvas() {
    delete m_toolPalette;
    delete m_colorPalette;
}

void CPaintCanvas::Create() {
    const PaintOptions& options = m_board.options;
    const Profile own = m_host.OwnSettings();
    m_board.settings = PaintSettings::LoadSettings(m_host.Desk().Now(), options.undoLimit);
    if (!std::exchange(m_created, true)) {
        const auto width = static_cast<std::uint8_t>(own.GetInt(kOwnSection, "nBrushSize", Choices().lineWidth));
        Choices().lineWidth = std::max<int>(1, width);
    }
    m_colors.SetDefaults();
    if (options.savesColors) {
        m_colors.LoadFromIni(own);
    }
    CreatePalettes();
    EndStrokeWhenBlocked();
    m_current = ToolId::Pencil;
    m_colorsWanted = options.palettesFromSettings && own.GetInt(kOwnSection, "fShowColor") != 0;
    if (!options.palettesFromSettings || own.GetInt(kOwnSection, "fShowToolbox") != 0) {
        ShowToolPalette();
    }
}

void CPaintCanvas::CreatePalettes() {
    delete m_toolPalette;
    delete m_colorPalette;
    m_toolPalette = new CToolPaletteDlg(m_host);
    m_toolPalette->onTool = [this](ToolId tool) { SelectTool(tool); };
    m_toolPalette->onDoubleClick = [this](ToolId tool) { OnToolDoubleClick(tool); };
    m_toolPalette->onColors = [this] { ToggleColorPalette(); };
}

void CPaintCanvas::Destroy() {
    EndFloatingTool();
    WithTool(&CPaintTool::End);
    m_host.UndoImages().Clear();
    m_host.CanvasWidget().unsetCursor();
    delete m_toolPalette;
    delete m_colorPalette;
}

bool CPaintCanvas::SelectTool(ToolId tool) {
    OnButtonUp();
    m_pastePending = false;
    // Pressed while its set-up asks, so that the child sees which tool is being set up.
    m_toolPalette->SetCurrentTool(tool);
    const bool accepted = SetUp(tool);
    SwitchTo(accepted ? tool : m_current);
    return accepted;
}

bool CPaintCanvas::SetUp(ToolId tool) {
    switch (tool) {
    case ToolId::Selection:
        m_tools->Selection().End();
        m_tools->Selection().SetShape(m_toolPalette->Shape());
        return true;
    case ToolId::Stamp: return m_tools->TakeStampFromChooser();
    case ToolId::Text: return m_tools->TakeText(ColorPalette());
    case ToolId::GraphPaper: return m_tools->TakeGraphPaper();
    default: return true;
    }
}

void CPaintCanvas::SwitchTo(ToolId tool) {
    if (tool != m_current) {
        Tool().End();
        m_current = tool;
    }
    m_board.Repaint(std::exchange(m_shownOverlay, Tool().OverlayArea()));
    m_toolPalette->SetCurrentTool(tool);
    if (m_colorPalette) {
        m_colorPalette->EnableGradation(Fills(tool));
    }
}

void CPaintCanvas::EndFloatingTool() {
    OnButtonUp();
    WithTool(&CPaintTool::Commit);
}

void CPaintCanvas::ShowToolPalette() {
    if (!m_toolPalette->WasPlaced()) {
        m_toolPalette->MoveToCorner(m_host.CanvasWidget(), Corner::UpperRight);
    }
    m_toolPalette->show();
    ShowColorPalette(m_colorsWanted);
}

void CPaintCanvas::HideToolPalette() {
    const bool colorsWanted = m_colorsWanted;
    EndFloatingTool();
    OnMouseLeave();
    m_toolPalette->hide();
    ShowColorPalette(false);
    m_colorsWanted = colorsWanted;
}

void CPaintCanvas::ShowColorPalette(bool shown) {
    if (shown && !ColorPalette().WasPlaced()) {
        m_colorPalette->MoveToCorner(m_host.CanvasWidget(), Corner::LowerLeft);
    }
    m_colorsWanted = shown;
    if (m_colorPalette) {
        m_colorPalette->setVisible(shown);
    }
    m_toolPalette->SetColorButtonPressed(shown);
    m_host.ColorPaletteShown(shown);
}

void CPaintCanvas::ToggleColorPalette() {
    ShowColorPalette(!(m_colorPalette && m_colorPalette->isVisible()));
}

void CPaintCanvas::MoveToolPalette(Corner corner) {
    m_toolPalette->MoveToCorner(m_host.CanvasWidget(), corner);
}

void CPaintCanvas::MoveColorPalette(Corner corner) {
    ColorPalette().MoveToCorner(m_host.CanvasWidget(), corner);
}

CToolPaletteDlg& CPaintCanvas::ToolPalette() {
    return *m_toolPalette;
}

CColorPaletteDlg& CPaintCanvas::ColorPalette() {
    // Made when first needed: it is the costliest part of a program's start, and most sessions never draw.
    if (!m_colorPalette) {
        m_colorPalette = new CColorPaletteDlg(m_host, m_board.options, m_colors);
        m_colorPalette->onHide = [this] { ShowColorPalette(false); };
        m_colorPalette->EnableGradation(Fills(m_current));
    }
    return *m_colorPalette;
}

void CPaintCanvas::OnToolDoubleClick(ToolId tool) {
    switch (tool) {
    case ToolId::Eraser: ChooseEraserSize(); break;
    case ToolId::Arrow: ChooseArrow(); break;
    case ToolId::NumberLine: ChooseScaleLine(); break;
    case ToolId::Spray: ChooseSpray(); break;
    case ToolId::Stamp:
    case ToolId::Text:
    case ToolId::GraphPaper: break;
    case ToolId::Selection:
        if (m_toolPalette->ChooseShape()) {
            SelectTool(tool);
        }
        break;
    default: Fills(tool) ? ShowColorPalette(true) : ChooseLineWidth(); break;
    }
}

void CPaintCanvas::ChooseLineWidth() {
    CLineWidthDlg(m_host).Run(Choices().lineWidth);
}

void CPaintCanvas::ChooseEraserSize() {
    CEraserDlg(m_host).Run(Choices().eraserSize);
    // A square cursor shows the size, and the pointer may rest on the page without moving.
    SetToolCursor(m_cursorPoint);
}

void CPaintCanvas::ChooseArrow() {
    CArrowDlg(m_host, m_board.settings.arrowDlgMode).Run(Choices().arrow);
}

void CPaintCanvas::ChooseScaleLine() {
    if (m_board.settings.memLineDlgMode) {
        CMemoryLineDlg(m_host, m_board.options).Run(Choices().numberLine);
    } else {
        CScaleDlg(m_host, m_board.options).Run(Choices().numberLine);
    }
}

void CPaintCanvas::ChooseSpray() {
    CSprayDlg(m_host).Run(Choices().spray);
}

void CPaintCanvas::CutToClipboard() {
    SelectionToClipboard(true);
}

void CPaintCanvas::CopyToClipboard() {
    SelectionToClipboard(false);
}

void CPaintCanvas::SelectionToClipboard(bool cut) {
    if (m_tools->Selection().IsFloating()) {
        WithTool([&](CPaintTool&) { m_tools->Selection().CopyToClipboard(cut); });
    } else {
        m_host.ShowRangeHint();
    }
}

void CPaintCanvas::PasteFromClipboard() {
    OnButtonUp();
    if (m_tools->TakeStampFromClipboard()) {
        SwitchTo(ToolId::Stamp);
    }
    m_pastePending = true;
}

std::optional<KeyedPicture> CPaintCanvas::TakeSelection() {
    std::optional<KeyedPicture> picture;
    if (m_tools->Selection().IsFloating()) {
        WithTool([&](CPaintTool&) { picture = m_tools->Selection().CopyInto(); });
    }
    if (picture) {
        picture->palette = m_colors.All();
    }
    return picture;
}

bool CPaintCanvas::Undo() {
    EndFloatingTool();
    const QImage before = m_host.UndoImages().TakeNewest();
    m_host.UndoAvailable(!m_host.UndoImages().IsEmpty());
    if (before.isNull()) {
        return false;
    }
    m_board.Drawing() = before;
    m_board.Changed(before.rect());
    return true;
}

void CPaintCanvas::ClearUndo() {
    m_host.UndoImages().Clear();
    m_host.UndoAvailable(false);
}

}  // namespace kuralim::paint
