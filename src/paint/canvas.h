#pragma once

#include <QPointer>
#include <QTimer>
#include <memory>
#include <optional>

#include "paint/folder_picture.h"
#include "paint/paint_host.h"
#include "paint/palettes/color_table.h"
#include "paint/tool_id.h"
#include "paint/tools/tool.h"

class QPainter;

namespace kuralim::paint {

class CColorPaletteDlg;
class CToolPaletteDlg;
class ToolBox;

/// The drawing tools of one program: takes the input of the host's widget to the current tool, switches tools, and
/// keeps the palettes and the undo images. Points are the widget's own; it must track the mouse.
class CPaintCanvas {
public:
    /// The host is not called before Create.
    CPaintCanvas(PaintHost& host, const PaintOptions& options);
    ~CPaintCanvas();

    /// Reads the settings and makes the palettes, which input and commands need. The current tool is the pencil.
    void Create();
    /// Ends the current tool and drops the palettes and the undo images. The user's choices stay for the next Create.
    void Destroy();

    void OnLButtonDown(QPoint point, Qt::KeyboardModifiers keys = {}) { OnButtonDown(Qt::LeftButton, point, keys); }
    void OnRButtonDown(QPoint point, Qt::KeyboardModifiers keys = {}) { OnButtonDown(Qt::RightButton, point, keys); }
    /// A press outside the drawing is ignored.
    void OnButtonDown(Qt::MouseButton button, QPoint point, Qt::KeyboardModifiers keys = {});
    void OnMouseMove(QPoint point, Qt::KeyboardModifiers keys = {});
    /// Either button ends a stroke. The pencil, the eraser and a selection's outline end where the button went up, a
    /// pixel inside the drawing's right and bottom edges at most; without a point, and for a floating picture, where
    /// the last move left them.
    void OnButtonUp(std::optional<QPoint> point = std::nullopt);
    void OnMouseLeave();
    bool IsButtonHeld() const { return m_buttonHeld; }
    /// True when a floating picture took the key.
    bool OnKeyDown(int key, Qt::KeyboardModifiers keys = {});
    /// A picture file becomes the stamp, with one copy at the point. Other files are ignored.
    void OnDropFiles(const Path& file, QPoint point);
    /// Rubber bands, frames and handles; call it last when painting the widget.
    void DrawOverlay(QPainter& painter) const;

    /// Runs the tool's set-up, if it has one. False when the user gave that up; the tool before then stays.
    bool SelectTool(ToolId tool);
    ToolId CurrentTool() const { return m_current; }
    /// Leaves a floating selection or stamp where it is. Call it before the drawing is replaced.
    void EndFloatingTool();

    /// Entering drawing mode: the tool palette, and the colour palette if it was showing.
    void ShowToolPalette();
    /// Leaving it: hides both and ends a floating picture.
    void HideToolPalette();
    void ShowColorPalette(bool shown);
    void ToggleColorPalette();
    void MoveToolPalette(Corner corner);
    void MoveColorPalette(Corner corner);
    CToolPaletteDlg& ToolPalette();
    CColorPaletteDlg& ColorPalette();
    /// Shared with the background colour dialog.
    CColorTable& Colors() { return m_colors; }

    void ChooseLineWidth();
    void ChooseEraserSize();
    void ChooseArrow();
    void ChooseScaleLine();
    void ChooseSpray();
    ToolChoices& Choices() { return m_board.choices; }

    /// Without a selection these two show the range hint.
    void CutToClipboard();
    void CopyToClipboard();
    void PasteFromClipboard();
    /// From a paste until the next tool is chosen.
    bool IsPastePending() const { return m_pastePending; }
    /// The selected part, for a folder; that ends the selection.
    std::optional<KeyedPicture> TakeSelection();

    /// Call it before changing the drawing from outside.
    void PushUndo() { m_board.PushUndo(); }
    /// Puts the newest undo image back; false when there is none.
    bool Undo();
    void ClearUndo();

    bool IsModified() const { return m_board.modified; }
    void SetModified(bool modified) { m_board.modified = modified; }

private:
    void CreatePalettes();
    void EndStrokeWhenBlocked();
    CPaintTool& Tool() const;
    /// Runs a step of the current tool, and repaints where its overlay was and where it is now.
    void WithTool(const std::function<void(CPaintTool&)>& step);
    void SwitchTo(ToolId tool);
    bool SetUp(ToolId tool);
    void OnToolDoubleClick(ToolId tool);
    bool IsOnPage(QPoint point) const;
    void SetToolCursor(QPoint point);
    void MoveTool(QPoint point, Qt::KeyboardModifiers keys);
    QPoint ScrollTowards(QPoint point);
    void OnCanvasTimer();
    void SelectionToClipboard(bool cut);

    PaintHost& m_host;
    Board m_board;
    std::unique_ptr<ToolBox> m_tools;
    ToolId m_current = ToolId::Pencil;
    bool m_created = false;
    bool m_buttonHeld = false;
    bool m_dropsPresses = false;
    bool m_pastePending = false;
    std::unique_ptr<QObject> m_blockWatcher;
    QRect m_shownOverlay;
    QPoint m_cursorPoint;
    /// What the tool was last given, pressed or moved.
    QPoint m_toolPoint;

    CColorTable m_colors;
    QPointer<CToolPaletteDlg> m_toolPalette;
    QPointer<CColorPaletteDlg> m_colorPalette;
    /// Whether the colour palette comes back with the tool palette.
    bool m_colorsWanted = false;

    /// While a drag rests beyond the window's edge: how far each tick scrolls, and where the pointer counts as being.
    QTimer m_scrollTimer;
    QPoint m_scrollStep;
    QPoint m_heldPoint;
};

}  // namespace kuralim::paint
