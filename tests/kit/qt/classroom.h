#pragma once

#include "kit/qt/virtual_desktop.h"
#include "kit/school.h"
#include "kit/test_clock.h"

namespace kuralim::kit {

/// A school with its server running, and a desktop to start its programs on. Tests list KRHOSTD and the programs they
/// start under PROGRAMS. The programs started here count the bounds of their waits on `clock`.
class Classroom {
public:
    Classroom();

    /// Starts a program on the named PC of the school.
    DesktopProgram Start(const QString& program, const QStringList& arguments = {}, const Sjis& pc = "pc1");
    /// The same on another desktop, such as a small screen with or without a window manager.
    DesktopProgram StartOn(VirtualDesktop& screen, const QString& program, const QStringList& arguments,
                           const Sjis& pc);
    /// Starts the client with an automatic login and waits for its main menu. The setting stays for later starts.
    DesktopWindow LogIn(std::int32_t classNumber, const Sjis& pc = "pc1");

    Path Temp(const Sjis& pc = "pc1") const { return school.Root() / pc; }

    School school;
    TestClock clock{school.Root() / "steady-clock"};
    VirtualDesktop desktop;
};

}  // namespace kuralim::kit
