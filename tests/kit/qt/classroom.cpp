#include "kit/qt/classroom.h"

#include <stdexcept>

#include "pictures/qt_text.h"

namespace kuralim::kit {

Classroom::Classroom() {
    if (!school.InstallPictures(BuiltProgram("KRDESK").Parent())) {
        throw std::runtime_error("cannot install the client's pictures");
    }
    school.StartServer();
}

DesktopProgram Classroom::Start(const QString& program, const QStringList& arguments, const Sjis& pc) {
    return StartOn(desktop, program, arguments, pc);
}

DesktopProgram Classroom::StartOn(VirtualDesktop& screen, const QString& program, const QStringList& arguments,
                                  const Sjis& pc) {
    VirtualDesktop::Environment environment;
    for (const auto& [name, value] : school.Environment(pc)) {
        environment[QString::fromStdString(name)] = QString::fromStdString(value);
    }
    const auto [name, value] = clock.Variable();
    environment[QString::fromStdString(name)] = QString::fromStdString(value);
    return screen.Start(program, arguments, environment);
}

DesktopWindow Classroom::LogIn(std::int32_t classNumber, const Sjis& pc) {
    if (!school.Client().Set("Login", "AutoLoginMode", "2")) {
        throw std::runtime_error("cannot change the client's settings");
    }
    Start("KRDESK", {QString::number(classNumber)}, pc);
    return desktop.Window("クラリム").WaitForText(ToQt(school.Member(classNumber).name));
}

}  // namespace kuralim::kit
