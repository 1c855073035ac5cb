#pragma once

#include <QObject>
#include <functional>

namespace kuralim::editor {

/// Shows the box that refuses an edit for want of room, one at a time. Typing that reaches the page while the box is
/// open, or that was still queued behind the refused edit when the box was answered, is dropped. Keys typed fast, and
/// text or keys that an input method or a screen reader hands on late, pass the box's modality and would otherwise
/// each open one more box inside the last.
class RefusalGate {
public:
    /// Shows the box through `show`, unless one is open.
    void Refuse(const std::function<void()>& show);
    /// Whether typing that arrives now goes nowhere.
    bool DropsTyping() const { return m_open || m_draining; }

private:
    QObject m_context;
    bool m_open = false;
    bool m_draining = false;
};

}  // namespace kuralim::editor
