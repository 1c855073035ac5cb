#pragma once

#include <QPointer>

#include "client/drawing/folders.h"
#include "client/drawing/undo_files.h"
#include "client/map/drawing_board.h"
#include "paint/canvas.h"

class QDropEvent;

namespace kuralim::client {

class DrawingBar;

/// The drawing board: the paint tools on the information map's picture, and the commands of its bar.
class CPaintEditor : public DrawingBoard, private paint::PaintHost, private QObject {
public:
    /// Line width, eraser size and the like as the last drawing left them; nothing before the first.
    using LastChoices = std::optional<paint::ToolChoices>;

    CPaintEditor(const DrawingSurface& surface, std::shared_ptr<LastChoices> lastChoices);
    ~CPaintEditor() override;

    QWidget* NewBar() override;
    void BeginDrawing() override;
    void OnKeyDown(int key, Qt::KeyboardModifiers modifiers) override { m_canvas.OnKeyDown(key, modifiers); }
    void DrawPreview(QPainter& painter) const override { m_canvas.DrawOverlay(painter); }

    paint::CPaintCanvas& Tools() { return m_canvas; }
    void ViewClipboard();
    /// The selection, or after a question the whole picture.
    void CopyToFolder(choosers::FolderKind target);
    void OrganizeFolder(choosers::FolderKind kind);
    void SetBackgroundPicture();
    void ClearBackground();
    /// Asks whether to save. Drawing goes on when the user says so, and when the save fails.
    void FinishDrawing();

private:
    QImage& Drawing() override;
    pictures::Color BackColor() const override { return pictures::kWhite; }
    paint::UndoStore& UndoImages() override { return m_undo; }
    QWidget& CanvasWidget() override { return m_surface.widget; }
    paint::ViewMapping Mapping() const override { return {.origin = m_surface.origin()}; }
    QPoint ScrollBy(QPoint distance) override { return m_surface.scrollBy(distance); }
    void UndoAvailable(bool available) override;
    void ColorPaletteShown(bool shown) override;
    paint::PictureChoice ChoosePicture() override;
    void ShowMessage(const Sjis& text) override;
    void ShowRangeHint() override;
    const Wording& Words() const override { return m_words; }
    Sjis FaultText(paint::OptionFault fault) const override { return m_words.FaultText(fault); }
    const DeskSettingsSource& Desk() const override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void TakeDrop(QDropEvent& drop);
    void DropFile(const Path& file, QPoint point, int triesLeft);

    QWidget* Window() const;
    bool Save();
    void EndDrawing();

    DrawingSurface m_surface;
    std::shared_ptr<LastChoices> m_lastChoices;
    ClientWording m_words;
    ClientFolders m_folders;
    FileUndoStore m_undo;
    paint::CPaintCanvas m_canvas;
    QPointer<DrawingBar> m_bar;
    /// With the canvas not modified since, saving deletes the picture.
    bool m_cleared = false;
    QTimer m_dropRetry;
};

/// The boards of one factory hand the user's choices for the tools on to each other.
DrawingBoardFactory DrawingBoards();

}  // namespace kuralim::client
