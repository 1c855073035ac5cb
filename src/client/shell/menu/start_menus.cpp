#include "client/shell/menu/start_menus.h"

#include <QActionGroup>
#include <QMenuBar>
#include <QScreen>

#include "client/shell/state/settings_dialog.h"
#include "desktop/mascot_box.h"
#include "pictures/qt_text.h"

namespace kuralim::client {
namespace {

struct SizeChoice {
    const char* item;
    SizeMode mode;
    int narrowestScreen;
};

constexpr SizeChoice kSizeChoices[] = {
    {"640×480", SizeMode::Small, 0},
    {"800×600", SizeMode::Medium, 1024},
    {"フル画面", SizeMode::FullScreen, 800},
};

void ChooseSize(ClientState& state, SizeMode mode) {
    state.sizeMode = mode;
    state.settings.menu.sizeMode = mode;
    RememberSizeMode(mode);
}

void AddSizeMenu(QMenuBar& bar, ClientState& state) {
    QMenu* menu = bar.addMenu("設定")->addMenu("画面のサイズ");
    auto* group = new QActionGroup(menu);
    for (const SizeChoice& choice : kSizeChoices) {
        if (bar.screen()->geometry().width() >= choice.narrowestScreen) {
            QAction* action = menu->addAction(choice.item, [&state, mode = choice.mode] { ChooseSize(state, mode); });
            action->setCheckable(true);
            action->setChecked(choice.mode == state.sizeMode);
            group->addAction(action);
        }
    }
}

void ShowAboutBox(QWidget* parent, const DeskSettings& settings) {
    desktop::MascotBox box(parent, "バージョン情報", ToQt(settings.system.schoolName));
    box.SetPicture("common/app");
    box.SetHeading("クラリム　バージョン 6.5");
    box.AddButton("OK", desktop::kBoxOk);
    box.Run();
}

}  // namespace

void AddStartMenus(QMenuBar& bar, ClientState& state, std::function<void()> start) {
    QMenu* file = bar.addMenu("ファイル");
    file->addAction("始めよう", std::move(start));
    file->addSeparator();
    file->addAction("終わり", [&bar] { bar.window()->close(); });
    if (state.settings.menu.sizeMenu) {
        AddSizeMenu(bar, state);
    }
    if (state.settings.menu.utilityMenu) {
        bar.addMenu("補助機能")->addAction("環境設定...", [&bar, &state] { CSettingsDlg(bar.window(), state).exec(); });
    }
    bar.addMenu("ヘルプ")->addAction("バージョン情報...",
                                     [&bar, &state] { ShowAboutBox(bar.window(), state.settings); });
}

}  // namespace kuralim::client
