#pragma once

#include <QWidget>
#include <map>

#include "desktop/window_link.h"
#include "viewer/frame/labels.h"
#include "viewer/view/view.h"

class QAction;

namespace kuralim::viewer {

/// The viewer's window: the tool bar with the note's title, the page, and the bar below it. It has a fixed size, or
/// fills the screen.
class CMainFrame : public QWidget, private ViewHost {
public:
    explicit CMainFrame(const CKrbrowsDoc& document);

    /// Shows the window with the start page. False when the note cannot be opened.
    bool Start();

    CKrbrowsView& View() { return m_view; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OnViewChanged() override;
    void SetStatusText(const QString& text) override { m_statusBar->SetStatusText(text); }
    void End() override;

    QLayout* MakeToolBar();
    void AddButton(QLayout& toolBar, Command command, const QString& menuText, const QString& picture);
    void AddKeys();
    void SwitchDisplay();
    void ShowInWindow();
    void FitScreenHeight();
    void ShowOnWholeScreen();

    const CKrbrowsDoc& m_document;
    /// First, since it begins to prepare the start page.
    CKrbrowsView m_view;
    CNoteTitleStatic* m_title;
    CPageIndicatorBar* m_statusBar;
    /// The commands that the settings and the switches offer, in the order of the tool bar.
    std::map<Command, QAction*> m_actions;
    desktop::WindowLink m_link;
    /// While the start page is shown, before the program's event loop runs.
    bool m_starting = false;
};

}  // namespace kuralim::viewer
