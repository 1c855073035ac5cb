#pragma once

#include <deque>
#include <functional>
#include <optional>

#include "editor/core/text/flow_text.h"

namespace kuralim::editor {

/// Snapshots of the page's text, and the change counter that decides how often typing takes one. Object files
/// outlive their cells until the page is left, so a snapshot needs nothing but the text.
class UndoRing {
public:
    struct Snapshot {
        FlowText text;
        /// Undoing it also steps the drawing back.
        bool withDrawing = false;
    };

    /// `depth` snapshots are kept. Typing takes one every `interval` edits; with 0, only when the counter starts anew.
    UndoRing(int depth, int interval);

    /// Runs after each snapshot.
    void OnSnapshot(std::function<void()> handler) { m_onSnapshot = std::move(handler); }

    void TakeUndoSnapshot(const FlowText& text, bool withDrawing = false);
    void TakeUndoSnapshotIfDue(const FlowText& text);
    /// Takes a snapshot that serves all deletions up to the next other edit.
    void BeginDeletions(const FlowText& text);
    bool IsDeleting() const;

    void CountEdits(int count);
    /// Makes the next edit take a snapshot.
    void RestartCounter() { m_changeCounter = 0; }
    /// Without an interval, typing takes no snapshot until the counter is restarted.
    void SuspendWithoutInterval();

    bool CanUndo() const { return !m_snapshots.empty(); }
    std::optional<Snapshot> TakeNewest();
    void Clear();

private:
    std::size_t m_depth;
    int m_interval;
    int m_changeCounter = 0;
    std::deque<Snapshot> m_snapshots;
    std::function<void()> m_onSnapshot;
};

}  // namespace kuralim::editor
