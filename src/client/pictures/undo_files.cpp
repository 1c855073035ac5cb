#include "client/pictures/undo_files.h"

#include "base/files.h"
#include "pictures/bmp.h"
#include "pictures/drawing.h"

namespace kuralim::client {

struct FileUndoStore::Snapshot {
    void WriteUndoFile(const Path& folder) {
        file = MakeTemporaryFile(folder, "SUD").ValueOr({});
        if (!file.empty() && pictures::WriteBmpFile(file, pictures::DibFromDC(image))) {
            image = {};
        }
    }

    QImage Read() const {
        return image.isNull() ? pictures::ToImage(pictures::LoadPictureFile(file).picture.dib) : image;
    }

    void RemoveUndoFile() const {
        if (!file.empty()) {
            RemoveFile(file).Ignore();
        }
    }

    QImage image;
    Path file;
};

FileUndoStore::FileUndoStore(const Path& folder) : m_folder(folder) {}

FileUndoStore::~FileUndoStore() {
    FileUndoStore::Clear();
}

void FileUndoStore::Push(const QImage& drawing, int limit) {
    const auto snapshot = m_snapshots.emplace_back(std::make_shared<Snapshot>());
    snapshot->image = drawing;
    Post([this, snapshot] { snapshot->WriteUndoFile(m_folder); });
    DropBeyond(limit);
}

QImage FileUndoStore::TakeNewest() {
    if (m_snapshots.empty()) {
        return {};
    }
    WaitForWorker();
    QImage image = m_snapshots.back()->Read();
    m_snapshots.back()->RemoveUndoFile();
    m_snapshots.pop_back();
    return image;
}

void FileUndoStore::Clear() {
    DropBeyond(0);
    WaitForWorker();
}

void FileUndoStore::DropBeyond(int limit) {
    while (std::ssize(m_snapshots) > limit) {
        Post([oldest = m_snapshots.front()] { oldest->RemoveUndoFile(); });
        m_snapshots.pop_front();
    }
}

void FileUndoStore::Post(std::function<void()> job) {
    {
        const std::scoped_lock lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_changed.notify_all();
    if (!m_worker.joinable()) {
        m_worker = std::jthread([this](std::stop_token stop) { Work(std::move(stop)); });
    }
}

void FileUndoStore::WaitForWorker() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
}

void FileUndoStore::Work(std::stop_token stop) {
    std::unique_lock lock(m_mutex);
    while (m_changed.wait(lock, stop, [this] { return !m_jobs.empty(); })) {
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_busy = true;
        lock.unlock();
        job();
        job = nullptr;
        lock.lock();
        m_busy = false;
        m_changed.notify_all();
    }
}

}  // namespace kuralim::client
