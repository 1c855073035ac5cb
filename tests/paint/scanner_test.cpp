#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QTimer>
#include <fstream>

#include "kit/failing_memory.h"
#include "kit/places.h"
#include "kit/run_of_its_own.h"
#include "kit/waiting.h"
#include "paint/dialogs/scanner_dialogs.h"
#include "paint_fixture.h"

namespace kuralim::paint {
namespace {

/// The size of the pictures of our own device in sane_device/. It has no threads, unlike SANE's test device, which
/// ends its reader thread with an asynchronous cancel at the end of every scan: that can catch the thread inside the
/// C library's allocator and leave a lock there taken, so that a later thread waits forever.
constexpr int kWidth = 60;
constexpr int kHeight = 40;

struct Acquired {
    pictures::Dib picture;
    /// The text of every box other than the chooser and the waiting boxes.
    QStringList messages;
    /// The chooser's lines.
    QStringList devices;
    bool gaveUp = false;
};

class ScannerTest : public testing::Test {
public:
    /// Acquire, for a run of its own.
    Acquired AcquireHere(const Sjis& backends, const Sjis& outcome, WordingLevel level) {
        return Acquire(backends, outcome, "rgb", false, true, level);
    }

protected:
    /// `backends` for dll.conf; `outcome` and `layout` for our device. With `stop` the user stops
    /// the scan once the device is reading. The waiting boxes close by themselves at no certain moment, so only the
    /// chooser and the stop are answered.
    /// Without `choose` the user closes the chooser; the box that tells of no device is at `level`.
    Acquired Acquire(const Sjis& backends, const Sjis& outcome, const Sjis& layout = "rgb", bool stop = false,
                     bool choose = true, WordingLevel level = WordingLevel::Hiragana) {
        sane.Put("dll.conf", backends);
        sane.Put("kuralim.conf", "outcome " + outcome + "\nlayout " + layout + "\n");
        std::remove((sane / "kuralim.log").Native().c_str());

        Acquired acquired;
        bool chosen = false;
        QElapsedTimer clock;
        clock.start();
        QTimer user;
        user.callOnTimeout([&] {
            QWidget* dialog = QApplication::activeModalWidget();
            const bool late = clock.elapsed() > std::chrono::milliseconds(kit::kPatience).count();
            if (!dialog) {
                return;
            }
            if (dialog->findChild<QListWidget*>()) {
                kit::SaveScreenshot(*dialog, "paint-scanners");
                acquired.devices = kit::ItemTexts(*dialog, "スキャナ");
                kit::Click(*dialog, choose ? "決めた" : "やめる");
                chosen = choose;
            } else if (dialog->findChild<QProgressBar*>()) {
                // Once our device is open it reads at once.
                if ((stop && chosen && Log().find("open\n") != std::string::npos) || late) {
                    acquired.gaveUp = late;
                    kit::Click(*dialog, "やめる");
                }
            } else {
                QStringList texts;
                for (const QLabel* label : dialog->findChildren<QLabel*>()) {
                    texts << label->text();
                }
                acquired.messages << texts.join(" ");
                kit::SaveScreenshot(*dialog, "paint-no-scanner");
                dialog->close();
            }
        });
        user.start(10);
        QWidget owner;
        acquired.picture = TwainAcquire(owner, level);
        return acquired;
    }

    std::string Log() const {
        std::ifstream log((sane / "kuralim.log").Native());
        return {std::istreambuf_iterator<char>(log), {}};
    }

    /// What our device was asked, one call a line, once everything it opened is closed again. A scan ends before its
    /// waiting box closes, one that the user stopped only `later`.
    std::string Calls(bool later = false) const {
        std::string calls;
        const bool settled = kit::WaitUntil(
            [&] {
                calls = Log();
                const auto count = [&](const std::string& call) {
                    std::size_t found = 0;
                    for (std::size_t at = calls.find(call + "\n"); at != std::string::npos;
                         at = calls.find(call + "\n", at + 1)) {
                        ++found;
                    }
                    return found;
                };
                return count("init") == count("exit") && count("open") == count("close");
            },
            later ? std::chrono::milliseconds(kit::kPatience) : std::chrono::milliseconds(0));
        return settled ? calls : "still open: " + calls;
    }

    /// SANE reads its variables only once in a process, so they stay for every test.
    struct Places {
        kit::ScratchFolder configuration;
        kit::ScopedVariable configurationVariable{"SANE_CONFIG_DIR", configuration.Root().Native()};
        // SANE's loader looks for backends along this variable too, so it finds ours without being told of it.
        kit::ScopedVariable backendsVariable{"LD_LIBRARY_PATH", [] {
                                                 const char* before = std::getenv("LD_LIBRARY_PATH");
                                                 return (kit::BuildFolder() / "tests/sane").Native() +
                                                        (before ? std::string(":") + before : "");
                                             }()};
    };
    static const kit::ScratchFolder& Sane() {
        static const Places places;
        return places.configuration;
    }

    const kit::ScratchFolder& sane = Sane();
};

/// The device is asked on a thread of its own, which may not be able to start.
void TellsALackOfMemoryWhereTheWaitCannotStart(ScannerTest& test) {
    // Room for the box and its screenshot, not for a thread.
    const kit::NoRoomForThreads noRoom(std::size_t{256} << 20);
    for (const auto& [level, text] :
         {std::pair(WordingLevel::Hiragana, "メモリがたりないので、スキャナをつかえません。"),
          std::pair(WordingLevel::Adult, "メモリが足りないので、スキャナを使えません。")}) {
        const Acquired refused = test.AcquireHere("kuralim\n", "picture", level);
        EXPECT_TRUE(refused.picture.IsEmpty());
        EXPECT_FALSE(refused.gaveUp) << "the box waited for the thread that never came";
        ASSERT_EQ(refused.messages.size(), 1);
        EXPECT_TRUE(refused.messages.front().contains(text)) << refused.messages.front().toStdString();
    }
}

TEST_F(ScannerTest, AWaitWhoseThreadCannotStartIsToldAsALackOfMemoryAndGivesNoPicture) {
    if (!kit::ShortAddressSpace::kWorks) {
        GTEST_SKIP() << "a sanitizer cannot run short of address space";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT((TellsALackOfMemoryWhereTheWaitCannotStart(*this), kit::ExitTellingFailures()),
                testing::ExitedWithCode(0), "");
}

TEST_F(ScannerTest, EveryWayOfDeliveringGivesTheDevicesPictureInColour) {
    pictures::Dib expected = pictures::Dib::Create({kWidth, kHeight}, 24);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            expected.PixelRow(y)[x] = pictures::MakePixel(x * 4, y * 4, 128);
        }
    }
    for (const char* layout : {"rgb", "three-pass", "rgb16", "hand"}) {
        SCOPED_TRACE(layout);
        const Acquired acquired = Acquire("kuralim\n", "picture", Sjis::FromUtf8(layout));
        EXPECT_TRUE(acquired.picture == expected);
        EXPECT_THAT(acquired.messages, testing::IsEmpty());
        EXPECT_FALSE(acquired.gaveUp);
        EXPECT_EQ(Calls(), "init\nexit\ninit\nopen\nclose\nexit\n");
    }
}

TEST_F(ScannerTest, NoDeviceGivesNoPictureAndTellsTheChildInEitherWording) {
    for (const auto& [level, text] : {std::pair(WordingLevel::Hiragana, "スキャナがみつかりません。"),
                                      std::pair(WordingLevel::Elementary, "スキャナが見つかりません。")}) {
        const Acquired none = Acquire("", "picture", "rgb", false, true, level);
        EXPECT_TRUE(none.picture.IsEmpty());
        ASSERT_EQ(none.messages.size(), 1);
        EXPECT_TRUE(none.messages.front().contains(text)) << none.messages.front().toStdString();
        EXPECT_EQ(Calls(), "");
    }
}

/// SANE's test backend offers two devices of one model; only their names tell them apart.
TEST_F(ScannerTest, TwoDevicesOfOneModelAreToldApart) {
    const Acquired chooser = Acquire("test\n", "picture", "rgb", false, false);
    EXPECT_TRUE(chooser.picture.IsEmpty());
    ASSERT_EQ(chooser.devices.size(), 2);
    EXPECT_NE(chooser.devices[0], chooser.devices[1]);
    EXPECT_TRUE(chooser.devices[0].endsWith("(test:0)")) << chooser.devices[0].toStdString();
    EXPECT_THAT(chooser.messages, testing::IsEmpty());
}

TEST_F(ScannerTest, AScanThatFailsOrIsStoppedGivesNoPictureNoMessageAndClosesTheDevice) {
    const struct {
        Sjis outcome;
        bool userStops;
    } cases[] = {{"no-paper", false}, {"jammed", false}, {"io-error", false}, {"cancelled", false}, {"endless", true}};
    for (const auto& [outcome, userStops] : cases) {
        SCOPED_TRACE(outcome.Utf8());
        const Acquired acquired = Acquire("kuralim\n", outcome, "rgb", userStops);
        EXPECT_TRUE(acquired.picture.IsEmpty());
        EXPECT_THAT(acquired.messages, testing::IsEmpty());
        EXPECT_FALSE(acquired.gaveUp);
        EXPECT_EQ(Calls(userStops), "init\nexit\ninit\nopen\nclose\nexit\n");
    }
}

}  // namespace
}  // namespace kuralim::paint
