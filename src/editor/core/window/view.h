#pragma once

#include <QWidget>

#include "editor/core/document.h"
#include "editor/core/page_layers/animated_pictures.h"
#include "editor/core/window/bars.h"
#include "editor/core/window/composition.h"
#include "editor/core/window/page_keys.h"
#include "editor/core/window/refusal_gate.h"
#include "editor/core/window/video_list.h"

namespace kuralim::paint {
class CPaintCanvas;
}

namespace kuralim::editor {

/// Shows the page, and hands the user's input to whatever the mode calls for.
class CKrwriteView : public QWidget {
public:
    /// What the view leaves to others. Points are in page pixels.
    struct Hooks {
        /// A key in read mode asks for the next page (1) or the previous one (-1).
        std::function<void(int)> turnPage = [](int) {};
        std::function<void(QPoint)> readClick = [](QPoint) {};
        /// The pointer has moved, in write or read mode.
        std::function<void(QPoint)> hover = [](QPoint) {};
        /// A file was dropped in write mode.
        std::function<void(const Path&, QPoint)> dropFile = [](const Path&, QPoint) {};
    };

    CKrwriteView(const Environment& environment, CKrwriteDoc& document, CVideoObjectList& videos,
                 paint::CPaintCanvas& tools);

    Hooks hooks;

    double GetZoom() const;
    CTipWnd& Tip() { return *m_tip; }
    /// Shows the box that refuses an edit for want of room; see `RefusalGate`.
    void Refuse(const std::function<void()>& showBox) { m_refusals.Refuse(showBox); }
    /// The page as it is shown, in the screen's pixels.
    const QImage& GetPageBitmap();

    /// The document has changed: draws the page again and drops the selected object.
    void Refresh();
    /// Only this part of the view has changed, by drawing.
    void RefreshDrawing(const QRect& viewArea);

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // view.cpp
    QRect PageArea() const;
    double Scale() const { return GetZoom() * devicePixelRatioF(); }
    void RenderPage();
    void DrawCaretOrSelection(QPainter& painter) const;
    void CaretMoved();

    // view_input.cpp
    bool IsIn(EditMode mode) const { return m_document.IsNoteLoaded() && m_document.GetMode() == mode; }
    QPoint PagePoint(const QMouseEvent& event) const;
    void TypeText(const Sjis& text);
    void ReadKey(int key);
    void TakeDrop(const Path& file, QPoint point, int triesLeft);

    const Environment& m_environment;
    CKrwriteDoc& m_document;
    CVideoObjectList& m_videos;
    paint::CPaintCanvas& m_tools;
    PagePointer m_pointer;
    PageKeys m_keys;
    RefusalGate m_refusals;
    Composition m_composition;
    CTipWnd* m_tip;

    QImage m_bitmap;
    /// The part of the page that `m_bitmap` does not show as it is.
    QRect m_stale;
    CPagePicture m_animations;
};

}  // namespace kuralim::editor
