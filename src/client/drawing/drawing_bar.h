#pragma once

#include <QWidget>

#include "desktop/button_row_fit.h"

class QBoxLayout;
class QMenu;
class QPushButton;

namespace kuralim::client {

class CPaintEditor;

/// The buttons and menus above the map while its picture is being drawn.
class DrawingBar : public QWidget {
public:
    explicit DrawingBar(CPaintEditor& board);

    void EnableUndoButton(bool enabled);
    void SetColorPaletteShown(bool shown);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPushButton* AddButton(const QString& text, const QString& picture, const QString& tip);
    QMenu& AddMenuButton(const QString& text, const QString& picture, const QString& tip);
    void FillToolMenu(QMenu& menu);
    void FillClipboardMenu(QMenu& menu);
    void FillFolderMenu(QMenu& menu);

    CPaintEditor& m_board;
    QBoxLayout* m_row;
    desktop::ButtonRowFit m_fit;
    QPushButton* m_undo;
    QAction* m_colorPalette = nullptr;
};

}  // namespace kuralim::client
