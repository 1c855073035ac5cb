#include "editor/core/window/refusal_gate.h"

#include <QTimer>

namespace kuralim::editor {

void RefusalGate::Refuse(const std::function<void()>& show) {
    if (m_open) {
        return;
    }
    m_open = true;
    show();
    m_open = false;
    // Queued now, this comes behind everything that was posted while the box was open.
    m_draining = true;
    QTimer::singleShot(0, &m_context, [this] { m_draining = false; });
}

}  // namespace kuralim::editor
