#include "client/krdesk_app.h"

#include "base/places.h"
#include "client/boards/board/board_screen.h"
#include "client/boards/mail/mail_box_screen.h"
#include "client/databases/list/database_list_screen.h"
#include "client/drawing/paint_editor.h"
#include "client/map/info_map_screen.h"
#include "client/shell/menu/main_frame.h"
#include "client/shell/notes/note_list_screen.h"
#include "desktop/mascot_box.h"
#include "desktop/window_names.h"
#include "formats/shared_folders.h"
#include "pictures/qt_text.h"

namespace kuralim::client {
namespace {

template <class Dialog>
void RunScreen(QWidget* parent, ClientState& state) {
    Dialog(parent, state).exec();
}

void RunDatabases(QWidget* parent, ClientState& state, const DrawingBoardFactory& makeBoard) {
    const auto makeMap = [&](QWidget* screen, const MapHost& host) { return new CInfoMapDlg(screen, host, makeBoard); };
    CDatabaseListDlg(parent, state, makeMap).exec();
}

MenuScreens Screens() {
    MenuScreens screens;
    screens.notes = RunScreen<CNoteListDlg>;
    screens.mail = RunScreen<CMailBoxDlg>;
    screens.boards = RunScreen<CBoardDlg>;
    screens.databases = [makeBoard = DrawingBoards()](QWidget* parent, ClientState& state) {
        RunDatabases(parent, state, makeBoard);
    };
    return screens;
}

}  // namespace

int CKrdeskApp::Run() {
    if (!ClaimSingleInstance(desktop::kClientWindowClass)) {
        return 0;
    }
    // A teacher's client opens and copies what pupils placed there.
    GuardSharedFolders(ProgramFolder());
    // A message box of the automatic login may be the only window for a while.
    setQuitOnLastWindowClosed(false);

    ClientState state;
    state.RememberTempFile(TempFolder() / "MAPCOUNT.ini");
    const int loginNumber = ToSjis(Arguments().value(0)).ToInt();
    if (loginNumber == 0 && state.settings.login.autoLogin != AutoLogin::Off) {
        desktop::ShowMessage(nullptr, "クラリム", "直接起動できません。");
        return 0;
    }

    CMainFrame frame(state, {Screens(), loginNumber, &QCoreApplication::exit});
    frame.Open();
    return exec();
}

}  // namespace kuralim::client
