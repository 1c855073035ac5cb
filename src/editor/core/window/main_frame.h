#pragma once

#include <QWidget>

#include "editor/core/document.h"
#include "editor/core/window/bars.h"

class QBoxLayout;
class QSpacerItem;

namespace kuralim::editor {

/// The editor's window: tool bar, title bar and view. It has no menu bar; the menus pop up under the buttons.
class CMainFrame : public QWidget {
public:
    explicit CMainFrame(const Environment& environment);

    CommandSet& Commands() { return m_commands; }
    /// Gives the view its place, and the size that the session's screen size asks for.
    void SetView(QWidget& view);
    /// Keeps so much of the lower edge free, for the symbol palette.
    void ReserveBottom(int height);
    /// Shows the window in the middle of the screen, or over all of it.
    void Present();

    /// Brings the bars and the state of every command into line with the document.
    void ShowState(CKrwriteDoc& document);
    void PopupToolMenu(Command opener);

    /// Asked when the window is to close; false keeps it open.
    std::function<bool()> confirmClose = [] { return true; };

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowMode(EditMode mode);
    void UpdatePageButtons(const CKrwriteDoc& document);
    void ShowHidden(Command pageButton, bool hidden);

    SizeMode m_size;
    CommandSet m_commands;
    CEditorToolBar* m_writeBar;
    CEditorToolBar* m_drawBar;
    CTitleBar* m_titleBar;
    QBoxLayout* m_column;
    QSpacerItem* m_gap;
    /// Whether the gaps around the bars gave way to a small screen.
    bool m_tight = false;
    int m_reserved = 0;
    std::map<Command, bool> m_shownHidden;
};

}  // namespace kuralim::editor
