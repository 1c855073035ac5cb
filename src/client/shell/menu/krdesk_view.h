#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "client/shell/menu/background.h"
#include "client/shell/menu/menu_screen.h"
#include "client/shell/menu/my_folder_drive.h"

class QMenuBar;
class QStackedLayout;

namespace kuralim::client {

class StartScreen;

/// What the program gives its main window.
struct ClientLaunch {
    MenuScreens screens;
    /// With a number other than 0 the login begins by itself, and the program ends with the session.
    int loginNumber = 0;
    std::function<void(int exitCode)> endProgram;
};

/// The inside of the main window: the start screen, and from a login to its logout the main menu.
class CKrdeskView : public QWidget {
public:
    CKrdeskView(WindowFrame& frame, ClientState& state, ClientLaunch launch);
    ~CKrdeskView() override;

    /// The first steps, which may open dialogs and so need the event loop.
    void OnInitialUpdate();
    /// Logs out, or on the start screen ends the program. Does neither while a teacher's tool is open.
    void OnQuit();

private:
    void OnStart();
    void ResetToStart();
    void HoldStartSize();
    void ShowMainMenu();
    QMenuBar& MenuBar();
    void ClearMenuBar();
    /// Clears away what the session left on this PC.
    void EndSession();
    void EndProgram(int exitCode);

    WindowFrame& m_frame;
    ClientState& m_state;
    ClientLaunch m_launch;

    /// Made when first needed.
    QMenuBar* m_menuBar = nullptr;
    QStackedLayout* m_pages;
    /// Made when first shown.
    StartScreen* m_startScreen = nullptr;
    /// Null while nobody is logged in.
    MenuScreen* m_menuScreen = nullptr;
    std::optional<MyFolderDrive> m_myFolder;
    /// The main menu's picture, when it is read before the login ends.
    std::optional<BackgroundLoad> m_menuBackground;
};

}  // namespace kuralim::client
