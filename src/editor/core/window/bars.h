#pragma once

#include <QLabel>
#include <vector>

#include "editor/core/window/command_set.h"

namespace kuralim::editor {

/// The mode buttons at the left, the editing buttons in the middle and the page buttons at the right.
class CEditorToolBar : public QWidget {
public:
    CEditorToolBar(CommandSet& commands, const std::vector<Command>& editing, bool toolTips, QWidget* parent);

    /// The lower left corner of a command's button, on the screen.
    QPoint BelowButton(Command command) const;

private:
    std::map<Command, QWidget*> m_buttons;
};

/// The picture of a command's button. A page button that readers will not get has a `hidden` one.
QIcon CommandIcon(Command command, bool hidden = false);

/// The note's title, centred; one too long for the room that the page indicator leaves is squeezed, not cut.
class CTitleLine : public QLabel {
public:
    CTitleLine();

    /// How much of the line's right end the page indicator covers.
    void SetCovered(int width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_covered = 0;
};

/// The note's title and the page indicator.
class CTitleBar : public QWidget {
public:
    explicit CTitleBar(QWidget* parent);

    void SetTitle(const Sjis& title);
    /// `page` counts from 1.
    void SetPage(int page, int pageCount);

private:
    CTitleLine* m_title;
    QLabel* m_page;
};

/// A short text beside the pointer. It goes when the pointer reaches it.
class CTipWnd : public QLabel {
public:
    explicit CTipWnd(QWidget* view);

    /// `point` is in the view.
    void ShowTip(const Sjis& text, QPoint point);

protected:
    void enterEvent(QEnterEvent*) override { hide(); }
};

/// Behind the title, and beside a page that does not fill the view.
inline constexpr QColor kMarginColour(166, 202, 240);

}  // namespace kuralim::editor
