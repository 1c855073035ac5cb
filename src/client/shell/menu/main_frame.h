#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "client/shell/menu/menu_screen.h"
#include "client/shell/menu/my_folder_drive.h"
#include "desktop/window_link.h"

class QMenuBar;
class QStackedLayout;

namespace kuralim::client {

class StartScreen;

/// The client's main window. It shows the start screen, and from a login to its logout the main menu.
class CMainFrame : public QWidget {
public:
    /// With a `loginNumber` other than 0 the login begins by itself, and the program ends with the session.
    CMainFrame(ClientState& state, MenuScreens screens, int loginNumber, std::function<void(int exitCode)> endProgram);
    ~CMainFrame() override;

    /// Shows the window. What may open a dialog follows from the event loop.
    void Open();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void OnStart();
    void OnQuit();
    void OnCommand(const desktop::WindowCommand& command);

    void ShowStartScreen();
    void ShowMainMenu();
    void ClearMenuBar();
    void Logout();
    /// Clears away what the session left on this PC.
    void EndSession();
    void EndProgram(int exitCode);

    ClientState& m_state;
    MenuScreens m_screens;
    int m_loginNumber;
    std::function<void(int)> m_endProgram;

    std::unique_ptr<QWidget> m_cover;
    WindowFrame* m_frame;
    QMenuBar* m_menuBar;
    QStackedLayout* m_pages;
    StartScreen* m_startScreen;
    /// Null while nobody is logged in.
    MenuScreen* m_menuScreen = nullptr;
    std::optional<MyFolderDrive> m_myFolder;
    desktop::WindowLink m_windowLink;
};

}  // namespace kuralim::client
