#pragma once

#include <QtGlobal>
#include <deque>
#include <memory>

#include "base/path.h"
#include "base/work_queue.h"
#include "paint/undo_store.h"

namespace kuralim::client {

/// Keeps undo images as files "SUD", since each takes seven megabytes. One worker writes them in turn, so that drawing
/// goes on at once; an image that cannot be written stays in memory. Call it from one thread only.
class FileUndoStore : public paint::UndoStore {
public:
    explicit FileUndoStore(const Path& folder);
    ~FileUndoStore() override;

    void Push(const QImage& drawing, int limit) override;
    QImage TakeNewest() override;
    bool IsEmpty() const override { return m_snapshots.empty(); }
    void Clear() override;

private:
    /// Belongs to the worker until that has been waited for.
    struct Snapshot;

    void DropBeyond(int limit);

    Path m_folder;
    std::deque<std::shared_ptr<Snapshot>> m_snapshots;
    /// A snapshot that cannot be written is lost to undo alone; the drawing goes on.
    WorkQueue m_worker{1, [](const std::string& reason) { qWarning("undo file: %s", reason.c_str()); }};
};

}  // namespace kuralim::client
