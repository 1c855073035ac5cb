#include "desktop/window_link.h"

#include <gmock/gmock.h>

#include <QTimer>
#include <QWidget>

#include "base/files.h"
#include "kit/places.h"
#include "kit/qt/widgets.h"

namespace kuralim::desktop {
namespace {

using testing::ElementsAre;

struct LinkedWindow {
    explicit LinkedWindow(const QString& caption) { widget.setWindowTitle(caption); }

    QWidget widget;
    std::vector<int> received;
    WindowLink link{widget, "Probe", [this](const WindowCommand& command) { received.push_back(command.id); }};
};

TEST(WindowLink, FindsTheNewestWindowByItsCurrentCaption) {
    LinkedWindow older("データベース名：理科");
    auto newer = std::make_unique<LinkedWindow>("データベース");
    EXPECT_EQ(FindWindowByCaptionPrefix("データベース名：")->Caption(), "データベース名：理科");

    newer->widget.setWindowTitle("データベース名：社会");
    EXPECT_FALSE(FindWindowByCaption("データベース"));
    const std::optional<RemoteWindow> found = FindWindowByClass("Probe");
    EXPECT_EQ(found->Caption(), "データベース名：社会");

    newer.reset();
    EXPECT_FALSE(found->Post(1));
    EXPECT_EQ(FindWindowByClass("Probe")->Caption(), "データベース名：理科");
}

TEST(WindowLink, HeldCommandsWaitAndKeepTheirOrder) {
    LinkedWindow window("ノート");
    const RemoteWindow remote = *FindWindowByCaption("ノート");
    auto hold = std::make_unique<CommandHold>();
    remote.Post(1);
    remote.Post(2);
    QTimer::singleShot(50, &window.widget, [&] {
        EXPECT_THAT(window.received, testing::IsEmpty());
        hold.reset();
    });

    EXPECT_TRUE(remote.Send(3));
    EXPECT_THAT(window.received, ElementsAre(1, 2, 3));
}

TEST(WindowLink, AMinimisedWindowComesBackOnlyWhenThatIsAskedFor) {
    LinkedWindow window("ノート");
    window.widget.showMinimized();
    const RemoteWindow remote = *FindWindowByCaption("ノート");
    EXPECT_TRUE(remote.RaiseUnlessMinimised() && remote.Send(1));
    EXPECT_TRUE(window.widget.isMinimized());
    EXPECT_TRUE(remote.Raise() && remote.Send(2));
    EXPECT_FALSE(window.widget.isMinimized());
}

TEST(WindowLink, EachTempIsAPcOfItsOwnHoweverLongItsName) {
    const LinkedWindow elsewhere("ノート");
    const kit::ScratchFolder scratch;
    const Path temp = scratch / Sjis::Repeat('x', 200);
    ASSERT_TRUE(MakeFolder(temp));
    const kit::ScopedVariable otherPc("TEMP", temp.Utf8());
    EXPECT_FALSE(FindWindowByCaption("ノート"));

    LinkedWindow here("ノート");
    EXPECT_TRUE(FindWindowByCaption("ノート")->Send(7));
    EXPECT_THAT(here.received, ElementsAre(7));
}

}  // namespace
}  // namespace kuralim::desktop
