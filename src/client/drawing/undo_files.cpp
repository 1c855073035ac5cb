#include "client/drawing/undo_files.h"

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
    m_worker.Post([this, snapshot] { snapshot->WriteUndoFile(m_folder); });
    DropBeyond(limit);
}

QImage FileUndoStore::TakeNewest() {
    if (m_snapshots.empty()) {
        return {};
    }
    m_worker.WaitForDone();
    QImage image = m_snapshots.back()->Read();
    m_snapshots.back()->RemoveUndoFile();
    m_snapshots.pop_back();
    return image;
}

void FileUndoStore::Clear() {
    DropBeyond(0);
    m_worker.WaitForDone();
}

void FileUndoStore::DropBeyond(int limit) {
    while (std::ssize(m_snapshots) > limit) {
        m_worker.Post([oldest = m_snapshots.front()] { oldest->RemoveUndoFile(); });
        m_snapshots.pop_front();
    }
}

}  // namespace kuralim::client
