#include "client/shell/menu/menu_screen.h"

#include <gtest/gtest.h>

#include "client/shell/login/login_protocol.h"
#include "kit/qt/widgets.h"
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

}  // namespace
}  // namespace kuralim::client
