#include "client/shell/menu/menu_screen.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "client/shell/login/login_protocol.h"
#include "client/shell/menu/background.h"
#include "kit/failing_memory.h"
#include "kit/places.h"
#include "kit/qt/widgets.h"
#include "kit/run_of_its_own.h"
#include "kit/school.h"

namespace kuralim::client {
namespace {

TEST(MenuScreen, ShowsMailThatArrivedWhileAScreenWasOpen) {
    kit::School school;
    school.StartServer();
    kit::ProtocolClient teacher = school.Login(kit::kTeacher);
    ClientState state;
    state.link.NetConnect("127.0.0.1", school.Port());
    ASSERT_EQ(LoginBySeat(state.link, kit::kPupil, state.session), LoginReply::Accepted);

    MenuScreens screens;
    screens.notes = [&](QWidget*, ClientState&) {
        teacher.SendMail({{"TOB ", Sjis::Number(kit::kPupil)}}, AsBytes("note"));
    };
    MenuScreen menu(state, screens, {}, [] {});
    const QWidget& mail = kit::Control(menu, "電子メール");
    EXPECT_EQ(mail.accessibleDescription(), "");

    kit::Click(menu, "ノート");
    EXPECT_EQ(mail.accessibleDescription(), "新しいメール");
}

TEST(MenuScreen, TheRowClosesUpWithoutTheMailButton) {
    ClientState state;
    const auto placeOf = [&](const QString& button) {
        MenuScreen menu(state, {}, {}, [] {});
        menu.resize(640, 480);
        menu.show();
        return kit::Control(menu, button).geometry();
    };
    const QRect second = placeOf("電子メール");
    state.settings.menu.mailButton = false;
    EXPECT_EQ(placeOf("電子掲示板"), second);
}

/// The menu's background is read on a thread of its own while the menu is made.
void ReadsTheBackgroundHereWhereNoThreadCanStart() {
    const kit::ScratchFolder folder;
    QImage drawn(40, 30, QImage::Format_RGB32);
    drawn.fill(QColor(20, 120, 200));
    const Path file = folder / "KRDESKB.BMP";
    ASSERT_TRUE(drawn.save(QString::fromStdString(file.Native()), "BMP"));
    QPixmap shown;
    {
        const kit::NoRoomForThreads noRoom;
        BackgroundLoad load(file);
        shown = load.Take(nullptr);
    }
    ASSERT_EQ(shown.size(), drawn.size());
    EXPECT_EQ(shown.toImage().pixelColor(20, 15), QColor(20, 120, 200));
}

TEST(MenuBackground, IsReadWhereNoThreadCanStart) {
    kit::InARunShortOfAddressSpace(ReadsTheBackgroundHereWhereNoThreadCanStart);
}

}  // namespace
}  // namespace kuralim::client
