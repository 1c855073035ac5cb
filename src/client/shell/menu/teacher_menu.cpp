#include "client/shell/menu/teacher_menu.h"

#include <QMenuBar>
#include <algorithm>

#include "base/files.h"
#include "base/places.h"
#include "base/process.h"
#include "client/shell/menu/class_display_dialog.h"
#include "desktop/application.h"
#include "desktop/window_link.h"
#include "formats/admin_paths.h"

namespace kuralim::client {
namespace {

struct Tool {
    QString item;
    QString windowCaption;
    Path program;
    bool needsPassword = true;
    bool needsInternet = false;
    /// It reads the database files itself, so the server must write them out first.
    bool readsDatabases = false;
    Sjis Session::*argument = nullptr;
};

std::vector<Tool> Tools() {
    return {
        {.item = "一括印刷",
         .windowCaption = "電子掲示板・データベース一括印刷",
         .program = "KRPRESS.EXE",
         .needsPassword = false,
         .readsDatabases = true},
        {.item = "ホームページ変換",
         .windowCaption = "ホームページ変換",
         .program = "KRWEBSET.EXE",
         .readsDatabases = true},
        {.item = "インターネットメール転送",
         .windowCaption = "インターネットメール転送",
         .program = "POSTMAN.EXE",
         .needsInternet = true,
         .argument = &Session::classId},
        {.item = "利用状況", .windowCaption = "利用状況", .program = "TALLIES.EXE", .argument = &Session::displayClass},
        {.item = "フォルダ管理", .windowCaption = "フォルダ管理", .program = "CABNET.EXE"},
    };
}

bool HasInternetMail() {
    const Profile system(AdminPaths::Find(ProgramFolder()).systemFile);
    return system.Get("Postman", "InternetAccessMode", "0")[0] != '0';
}

bool MayUse(const Tool& tool, const Session& session) {
    return (!tool.needsPassword || session.hasPassword || session.automatic) &&
           (!tool.needsInternet || HasInternetMail());
}

void Start(const Tool& tool, ClientState& state) {
    if (IsToolRunning()) {
        return;
    }
    if (tool.readsDatabases) {
        const desktop::WaitCursor wait;
        state.link.Ask(CommandLine(CommandCode::DbFlush));
    }
    std::vector<std::string> arguments;
    if (tool.argument != nullptr) {
        arguments.push_back((state.session.*tool.argument).Utf8());
    }
    Process::Start(SiblingProgram(tool.program), arguments).Error().Ignore();
}

}  // namespace

void AddTeacherMenu(QMenuBar& bar, ClientState& state) {
    std::vector<Tool> installed = Tools();
    std::erase_if(installed, [](const Tool& tool) { return !IsFile(SiblingProgram(tool.program)); });
    if (installed.empty()) {
        return;
    }
    QMenu* menu = bar.addMenu("先生メニュー");
    menu->addAction("学年・組による表示の設定", [&bar, &state] { CClassDisplayDlg(bar.window(), state).exec(); });
    for (const Tool& tool : installed) {
        QAction* action = menu->addAction(tool.item, [tool, &state] { Start(tool, state); });
        QObject::connect(menu, &QMenu::aboutToShow, action,
                         [action, tool, &state] { action->setEnabled(MayUse(tool, state.session)); });
    }
}

bool IsToolRunning() {
    return std::ranges::any_of(Tools(), [](const Tool& tool) {
        const auto window = desktop::FindWindowByCaption(tool.windowCaption);
        return window && window->Raise();
    });
}

}  // namespace kuralim::client
