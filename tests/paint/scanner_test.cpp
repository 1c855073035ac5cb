#include <dlfcn.h>
#include <link.h>

#include <QApplication>
#include <QListWidget>
#include <QTimer>

#include "kit/places.h"
#include "paint/dialogs/scanner_dialogs.h"
#include "paint_fixture.h"

namespace kuralim::paint {
namespace {

/// SANE unloads its test device at each sane_exit, and a buffer that the device's own reader thread leaks would then
/// have no name. Held loaded, the leak checker can tell that it is SANE's (see cmake/leaks.supp).
void HoldTestDeviceLoaded() {
    static const bool held = [] {
        char folder[PATH_MAX] = {};
        void* sane = ::dlopen("libsane.so.1", RTLD_LAZY);
        return sane && ::dlinfo(sane, RTLD_DI_ORIGIN, folder) == 0 &&
               ::dlopen((std::string(folder) + "/sane/libsane-test.so.1").c_str(), RTLD_LAZY | RTLD_NODELETE);
    }();
    (void)held;
}

/// SANE's test device ends its reader thread with an asynchronous cancel. Only a scan read to its end finds that
/// thread idle: one that the device fails or the user stops can catch it inside the C library's allocator and leave a
/// lock there taken, so that the next thread to start or end waits forever. So only whole scans are shown here. The
/// thread checker stops any process with a thread cancelled inside a call it watches, as even an idle reader is: under
/// it only the case without a device runs.
#if defined(__SANITIZE_THREAD__)
constexpr bool kScansWithTheTestDevice = false;
#else
constexpr bool kScansWithTheTestDevice = true;
#endif

/// The waiting boxes close by themselves at no certain moment, so only the device chooser is answered.
pictures::Dib ScanWith(const Sjis& backends, const Sjis& testOptions) {
    // SANE reads the variable only once in a process.
    HoldTestDeviceLoaded();
    static const kit::ScratchFolder sane;
    const kit::ScopedVariable configuration("SANE_CONFIG_DIR", sane.Root().Native());
    sane.Put("dll.conf", backends);
    sane.Put("test.conf", "mode Color\ntest-picture \"Color pattern\"\nresolution 50\n" + testOptions);

    QTimer user;
    user.callOnTimeout([] {
        if (QWidget* dialog = QApplication::activeModalWidget(); dialog && dialog->findChild<QListWidget*>()) {
            kit::SaveScreenshot(*dialog, "paint-scanners");
            kit::Click(*dialog, "決めた");
        }
    });
    user.start(10);
    QWidget owner;
    return TwainAcquire(owner);
}

TEST(Scanner, EveryWayOfDeliveringGivesThePictureAndNoDeviceGivesNone) {
    if (kScansWithTheTestDevice) {
        const pictures::Dib plain = ScanWith("test\n", "");
        EXPECT_GT(plain.Width(), 100);
        EXPECT_FALSE(pictures::IsUniform(plain));
        EXPECT_TRUE(ScanWith("test\n", "three-pass true\n") == plain);
        EXPECT_FALSE(pictures::IsUniform(ScanWith("test\n", "three-pass false\ndepth 16\nhand-scanner true\n")));
    }
    EXPECT_TRUE(ScanWith("", "").IsEmpty());
}

}  // namespace
}  // namespace kuralim::paint
