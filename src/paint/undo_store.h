#pragma once

#include <QImage>
#include <deque>

namespace kuralim::paint {

/// Keeps the drawing as it was before each of the last changes.
class UndoStore {
public:
    virtual ~UndoStore() = default;

    /// Adds the newest image and drops the oldest ones beyond `limit`.
    virtual void Push(const QImage& drawing, int limit) = 0;
    /// Removes the newest image and gives it; a null image when there is none.
    virtual QImage TakeNewest() = 0;
    virtual bool IsEmpty() const = 0;
    virtual void Clear() = 0;
};

class MemoryUndoStore : public UndoStore {
public:
    void Push(const QImage& drawing, int limit) override {
        m_images.push_back(drawing);
        while (std::ssize(m_images) > limit) {
            m_images.pop_front();
        }
    }

    QImage TakeNewest() override {
        QImage newest;
        if (!m_images.empty()) {
            newest = std::move(m_images.back());
            m_images.pop_back();
        }
        return newest;
    }

    bool IsEmpty() const override { return m_images.empty(); }
    void Clear() override { m_images.clear(); }

private:
    std::deque<QImage> m_images;
};

}  // namespace kuralim::paint
