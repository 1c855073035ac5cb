#include "desktop/window_link.h"

#include <gmock/gmock.h>
#include <unistd.h>

#include <QTimer>
#include <QWidget>

#include "base/files.h"
#include "base/format.h"
#include "kit/left_behind.h"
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

// A program killed before its window's card was written, or while it was, leaves what it had made: every part of an
// ended program's entry goes at the next start, and nothing of one that still runs, here or in another process
// namespace that shares TEMP.
TEST(WindowLink, TheNextStartRemovesWhatAKilledProgramLeftOfItsWindowsAndNothingElse) {
    const kit::ScratchFolder scratch;
    const kit::ScopedVariable pc("TEMP", scratch.Root().Utf8());
    const Path registry = WindowRegistryFolder();
    const int ended = kit::EndedProcess();
    const auto entry = [&](int made, int process) { return registry / Format("%020d-%d", made, process); };
    enum class Kind { File, Socket, ListenedSocket };
    const struct {
        const char* what;
        Path path;
        Kind kind;
        bool removed;
    } parts[] = {
        {"killed before the card", entry(1, ended), Kind::Socket, true},
        {"killed while the card was written", entry(2, ended), Kind::Socket, true},
        {"its draft", entry(2, ended) + ".new", Kind::File, true},
        {"killed with its card", entry(3, ended), Kind::Socket, true},
        {"its card", entry(3, ended) + ".card", Kind::File, true},
        {"a card whose socket is gone", entry(4, ended) + ".card", Kind::File, true},
        {"a draft alone", entry(5, ended) + ".new", Kind::File, true},
        // Between its socket and its listening.
        {"of a program that runs", entry(6, ::getppid()), Kind::Socket, false},
        {"its draft", entry(6, ::getppid()) + ".new", Kind::File, false},
        {"of one in another namespace", entry(7, ended), Kind::ListenedSocket, false},
        {"its card", entry(7, ended) + ".card", Kind::File, false},
        {"its draft", entry(7, ended) + ".new", Kind::File, false},
        {"a single-instance claim", registry / "KRDESK.lock", Kind::File, false},
        {"not the programs' own", registry / Format("%020d-%dx.new", 8, ended), Kind::File, false},
    };
    std::vector<Descriptor> listened;
    for (const auto& part : parts) {
        if (part.kind == Kind::File) {
            ASSERT_TRUE(ReplaceFile(part.path, ToBytes("Probe\nノート")));
            continue;
        }
        // The others are closed at once, as by a kill.
        Descriptor socket = kit::BoundSocket(part.path, part.kind == Kind::ListenedSocket);
        if (part.kind == Kind::ListenedSocket) {
            listened.push_back(std::move(socket));
        }
    }
    const LinkedWindow here("ノート");
    RemoveLeftWindowEntries();
    for (const auto& part : parts) {
        EXPECT_EQ(Exists(part.path), !part.removed) << part.what << " " << part.path.Leaf().Utf8();
    }
    EXPECT_TRUE(FindWindowByCaption("ノート")->Send(7));
    EXPECT_THAT(here.received, ElementsAre(7));
}

// In a TEMP that users share, another may put a link in the registry folder's place: the start follows it nowhere.
TEST(WindowLink, TheNextStartLeavesWhatALinkInPlaceOfTheRegistryLeadsTo) {
    const kit::ScratchFolder scratch;
    const kit::ScratchFolder elsewhere;
    const kit::ScopedVariable pc("TEMP", scratch.Root().Utf8());
    const Path card = elsewhere.Put(Format("%020d-%d.card", 1, kit::EndedProcess()), "Probe\nノート");
    ASSERT_EQ(::symlink(elsewhere.Root().Native().c_str(), (scratch.Root() / ".windows").Native().c_str()), 0);
    RemoveLeftWindowEntries();
    EXPECT_TRUE(Exists(card));
}

// Another user who may write TEMP has made the registry's folder first, or put a link to a folder of his there: the
// windows are recorded in a folder of this user's own instead, still found, and nothing goes into his.
TEST(WindowLink, WindowsAreStillFoundWhereAnotherUserHasTakenTheRegistrysPlaceAndNothingGoesIntoHis) {
    for (const bool asLink : {false, true}) {
        SCOPED_TRACE(asLink ? "a link" : "his folder that all may write");
        const kit::TestPc pc;
        const kit::ScratchFolder his;
        const std::optional<Path> planted = kit::TakePlaceAsAnotherUser(pc.temp / ".windows", his.Root(), asLink);
        if (!planted) {
            continue;  // only root can
        }
        {
            LinkedWindow window("ノート");
            const std::optional<RemoteWindow> found = FindWindowByCaption("ノート");
            ASSERT_TRUE(found);
            EXPECT_TRUE(found->Send(4));
            EXPECT_THAT(window.received, ElementsAre(4));
            EXPECT_THAT(ListFolder(*planted).ValueOr({}), testing::IsEmpty());
        }
    }
}

// A link put under the name of a card's draft leads the writing of the card nowhere.
TEST(WindowLink, ALinkUnderTheNameOfACardsDraftIsNotWrittenThrough) {
    const kit::TestPc pc;
    const kit::ScratchFolder elsewhere;
    const Path notes = elsewhere.Put("NOTES.TXT", "x");
    LinkedWindow window("ノート");
    const std::vector<FileInfo> entries = ListFolder(WindowRegistryFolder(), "*.card").ValueOr({});
    ASSERT_EQ(entries.size(), 1U);
    const Path draft = entries.front().path.WithExtension(".new");
    ASSERT_EQ(::symlink(notes.Native().c_str(), draft.Native().c_str()), 0);

    window.widget.setWindowTitle("作文");
    EXPECT_EQ(ReadFile(notes).ValueOr({}), ToBytes("x"));
    EXPECT_TRUE(FindWindowByCaption("作文"));
    EXPECT_FALSE(Exists(draft));
}

}  // namespace
}  // namespace kuralim::desktop
