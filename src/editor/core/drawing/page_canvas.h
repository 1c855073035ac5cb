#pragma once

#include <functional>

#include "editor/core/page_layers/page_drawing.h"
#include "editor/messages/messages.h"
#include "paint/canvas.h"
#include "paint/undo_store.h"

namespace kuralim::editor {

/// The drawing of the page being edited, and the editor's side of the paint tools.
class PageCanvas final : public PageDrawing, private paint::PaintHost {
public:
    /// What the view and the frame do for the tools.
    struct Links {
        /// Where the page shows in the view.
        std::function<paint::ViewMapping()> mapping;
        /// A part of the view, with the drawing or the tools' overlay, has changed.
        std::function<void(const QRect& viewArea)> invalidate;
        std::function<void(bool available)> undoAvailable;
        std::function<void(bool shown)> colorPaletteShown;
        std::function<paint::PictureChoice()> choosePicture;
    };

    PageCanvas(const Messages& messages, const DeskSettingsSource& settings);

    /// Makes the palettes. Call it once the view is in its frame, before anything else.
    void Attach(QWidget& view, Links links);

    /// Mouse, keys, overlay, palettes, option dialogs, clipboard and undo images.
    paint::CPaintCanvas& Tools() { return m_tools; }

    void LoadPicture(const Path& file, NoteColour paper) override;
    const QImage& Image() const override { return m_drawing; }
    bool IsModified() const override { return m_tools.IsModified(); }
    Status SavePicture(const Path& file) override;
    void MakeManuscriptPaper() override;
    bool IsAtRest() const override;
    void EndFloatingTool() override { m_tools.EndFloatingTool(); }

    void PushUndo() override { m_tools.PushUndo(); }
    bool CanUndo() const override { return !m_undoImages.IsEmpty(); }
    void Undo() override { m_tools.Undo(); }
    void ClearUndo() override { m_tools.ClearUndo(); }

private:
    QImage& Drawing() override { return m_drawing; }
    paint::Color BackColor() const override { return m_background; }
    paint::UndoStore& UndoImages() override { return m_undoImages; }
    QWidget& CanvasWidget() override { return *m_view; }
    void Invalidate(const QRect& viewArea) override { m_links.invalidate(viewArea); }
    paint::ViewMapping Mapping() const override { return m_links.mapping(); }
    void UndoAvailable(bool available) override { m_links.undoAvailable(available); }
    void ColorPaletteShown(bool shown) override { m_links.colorPaletteShown(shown); }
    paint::PictureChoice ChoosePicture() override { return m_links.choosePicture(); }
    void ShowMessage(const Sjis& text) override { m_messages.Confirm(text); }
    void ShowRangeHint() override;
    const Wording& Words() const override { return m_messages.Words(); }
    const DeskSettingsSource& Desk() const override { return m_settings; }

    QWidget* m_view = nullptr;
    const Messages& m_messages;
    const DeskSettingsSource& m_settings;
    Links m_links;
    QImage m_drawing;
    paint::Color m_background = pictures::kWhite;
    paint::MemoryUndoStore m_undoImages;
    paint::CPaintCanvas m_tools;
};

}  // namespace kuralim::editor
