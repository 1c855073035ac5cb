#include "client/shell/handoff/companion.h"

#include <QSocketNotifier>

#include "base/places.h"
#include "desktop/window_link.h"

namespace kuralim::client {

Companion::Companion(const Path& program, const char* windowClass) : m_program(program), m_windowClass(windowClass) {}

Companion::~Companion() = default;

bool Companion::Start(const Path& note, const std::vector<std::string>& arguments) {
    auto process = Process::Start(SiblingProgram(m_program), arguments);
    if (!process) {
        return false;
    }
    m_ended.reset();
    m_process = *std::move(process);
    // An ended program stays in the process table until it is waited for.
    m_ended = std::make_unique<QSocketNotifier>(m_process->ExitNotifier(), QSocketNotifier::Read);
    QObject::connect(m_ended.get(), &QSocketNotifier::activated, m_ended.get(), [this] {
        m_ended->setEnabled(false);
        m_process->Wait();
    });
    m_note = note;
    m_isStarting = true;
    desktop::RaiseWhenItAppears(m_windowClass);
    return true;
}

bool Companion::IsRunning() {
    if (desktop::FindWindowByClass(m_windowClass)) {
        m_isStarting = false;
        return true;
    }
    return m_isStarting && HasProcess();
}

bool Companion::Raise() {
    const auto window = desktop::FindWindowByClass(m_windowClass);
    return window ? window->Raise() : IsRunning();
}

bool Companion::RequestClose() {
    if (const auto window = desktop::FindWindowByClass(m_windowClass)) {
        return window->RequestClose();
    }
    if (!IsRunning()) {
        return false;
    }
    // It has no window yet, so it holds nothing that the user could lose.
    m_process->Terminate();
    return true;
}

Path Companion::OpenNote() {
    return HasProcess() || IsRunning() ? m_note : Path();
}

}  // namespace kuralim::client
