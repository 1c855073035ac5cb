#include "editor/core/text/undo_ring.h"

#include <algorithm>

namespace kuralim::editor {
namespace {

constexpr int kSuspended = -1;
/// The counter starts anew from here; a run of deletions jumps to it.
constexpr int kCounterLimit = 250;

}  // namespace

UndoRing::UndoRing(int depth, int interval) : m_depth(std::max(depth, 1)), m_interval(interval) {}

void UndoRing::TakeUndoSnapshot(const FlowText& text, bool withDrawing) {
    m_changeCounter = 1;
    m_snapshots.push_back({text, withDrawing});
    if (m_snapshots.size() > m_depth) {
        m_snapshots.pop_front();
    }
    if (m_onSnapshot) {
        m_onSnapshot();
    }
}

void UndoRing::TakeUndoSnapshotIfDue(const FlowText& text) {
    if (m_changeCounter == 0 || m_changeCounter >= kCounterLimit || (m_interval != 0 && m_changeCounter > m_interval)) {
        TakeUndoSnapshot(text);
    }
}

void UndoRing::BeginDeletions(const FlowText& text) {
    TakeUndoSnapshot(text);
    m_changeCounter = kCounterLimit;
}

bool UndoRing::IsDeleting() const {
    return m_changeCounter >= kCounterLimit;
}

void UndoRing::CountEdits(int count) {
    if (m_changeCounter != kSuspended) {
        m_changeCounter += count;
    }
}

void UndoRing::SuspendWithoutInterval() {
    if (m_interval == 0) {
        m_changeCounter = kSuspended;
    }
}

std::optional<UndoRing::Snapshot> UndoRing::TakeNewest() {
    if (m_snapshots.empty()) {
        return std::nullopt;
    }
    Snapshot newest = std::move(m_snapshots.back());
    m_snapshots.pop_back();
    if (m_snapshots.empty()) {
        RestartCounter();
        SuspendWithoutInterval();
    }
    return newest;
}

void UndoRing::Clear() {
    m_snapshots.clear();
    RestartCounter();
}

}  // namespace kuralim::editor
