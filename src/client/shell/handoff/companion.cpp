#include "client/shell/handoff/companion.h"

#include "base/places.h"
#include "desktop/window_link.h"

namespace kuralim::client {

bool Companion::Start(const Path& note, const std::vector<std::string>& arguments) {
    auto process = Process::Start(SiblingProgram(m_program), arguments);
    if (!process) {
        return false;
    }
    m_process = *std::move(process);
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
