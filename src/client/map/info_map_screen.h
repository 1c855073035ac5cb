#pragma once

#include <map>

#include "client/databases/map_screen.h"
#include "client/map/drawing_board.h"
#include "desktop/button_row_fit.h"

class QBoxLayout;
class QLabel;
class QStackedWidget;

namespace kuralim::desktop {
class PictureButton;
}

namespace kuralim::client {

class CInfoMapWnd;
enum class MapMode;

/// The information map with the strip above it: one or two rows of buttons, or in their place the prompt of a step or
/// the drawing board's bar.
class CInfoMapDlg : public MapScreen {
public:
    /// Without `makeBoard` the background cannot be drawn.
    CInfoMapDlg(QWidget* parent, const MapHost& host, const DrawingBoardFactory& makeBoard = {});

    bool Open(EntryNumber entry) override;
    void Close() override;
    void ShowAll() override;
    std::optional<EntryNumber> CurrentEntry() const override;
    bool MayClose() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    using Button = desktop::PictureButton;
    using Command = void (CInfoMapWnd::*)();

    Button* AddButton(QBoxLayout& row, Button* button, std::function<void()> action);
    Button* AddButton(QBoxLayout& row, Button* button, Command command);
    QWidget* NewFirstRow();
    QWidget* NewSecondRow();
    QWidget* NewPrompt();

    void FoldSecondRow(bool fold);
    void ShowState();
    void ShowMode(MapMode mode);

    MapHost m_host;
    CInfoMapWnd* m_map;
    MapMode m_shownMode{};

    QStackedWidget* m_strip;
    QWidget* m_buttonRows;
    QWidget* m_secondRow = nullptr;
    QWidget* m_prompt = nullptr;
    QWidget* m_drawingBar = nullptr;
    QLabel* m_promptText = nullptr;
    Button* m_fold = nullptr;
    Button* m_children = nullptr;
    Button* m_zoomIn = nullptr;
    Button* m_zoomOut = nullptr;
    Button* m_search = nullptr;
    Button* m_move = nullptr;
    Button* m_arrange = nullptr;
    std::map<QLayout*, desktop::ButtonRowFit> m_rowFits;
};

}  // namespace kuralim::client
