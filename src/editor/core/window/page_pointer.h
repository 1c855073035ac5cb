#pragma once

#include <QRegion>

#include "editor/core/page_layers/page_objects.h"
#include "editor/core/text/text_editor.h"

namespace kuralim::editor {

/// The mouse in write mode: it places the caret, drags a selection, and selects and resizes pictures and videos.
/// Points are in page pixels.
class PagePointer {
public:
    PagePointer(TextEditor& text, const PageObjects& objects) : m_text(text), m_objects(objects) {}

    void OnLButtonDown(QPoint point, bool extendSelection);
    /// For a move with the left button down. Gives the place that the pointer should jump to after a size step.
    std::optional<QPoint> OnMouseMove(QPoint point);
    void OnLButtonUp();
    /// Selects the whole link under the point.
    void OnLButtonDblClk(QPoint point);
    Qt::CursorShape CursorAt(QPoint point) const;

    /// Selects the picture or video at the caret, or else no object.
    void SelectObjectAtCaret();
    void Deselect() { m_state = State::None; }
    bool HasObject() const { return m_state != State::None; }
    void ResizeObjectStep(bool larger);

    /// The rectangles to invert for the selected object's frame and handles.
    QRegion ObjectFrame() const;

private:
    enum class State { None, Selected, ResizingHeight, ResizingWidth };

    bool IsResizing() const { return m_state > State::Selected; }
    bool IsVertical() const { return m_text.Grid().IsVertical(); }
    GridPos Caret() const { return m_text.Caret().GetCaretCell(); }
    State HandleAt(QPoint point) const;
    std::optional<QPoint> DragHandle(QPoint point);
    bool StepRect(bool larger);
    void ApplySize();

    TextEditor& m_text;
    const PageObjects& m_objects;
    State m_state = State::None;
    QRect m_rect;
    bool m_selecting = false;
    /// The first size step of a selected object takes an undo snapshot.
    bool m_snapshotDue = false;
};

}  // namespace kuralim::editor
