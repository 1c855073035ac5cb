#include "editor/core/page_layers/animated_pictures.h"

#include <QPainter>

#include "base/clock.h"
#include "base/files.h"
#include "page/scaling.h"
#include "pictures/gif.h"

namespace kuralim::editor {
namespace {

constexpr std::size_t kMostAnimations = 20;

}  // namespace

CPagePicture::CPagePicture(QImage& target, std::function<void(const QRegion&)> changed)
    : m_target(target), m_changed(std::move(changed)), m_animations(kMostAnimations) {
    m_timer.callOnTimeout([this] { Draw(); });
}

void CPagePicture::SetOptions(const PaintOptions& options) {
    m_options = options;
    m_options.animate = {};
    m_options.placeVideo = {};
}

bool CPagePicture::LoadFile(const Path& file, const QRect& place, bool isLink) {
    Bytes bytes = ReadFile(file).ValueOr({});
    if (!pictures::CheckGif(bytes) ||
        !m_animations.StartAnimation(std::move(bytes), page::Scaled(place, m_options.scale), m_target)) {
        return false;
    }
    m_places.push_back({place, isLink});
    m_timer.start(page::kAnimationInterval);
    return true;
}

void CPagePicture::Draw() {
    const QRegion drawn = m_animations.AnimateAll(m_target, MonotonicMilliseconds());
    // A frame lies on the picture's edge, where each step draws over it.
    if (!drawn.isEmpty()) {
        QPainter painter(&m_target);
        for (const Placed& placed : m_places) {
            DrawPictureFrame(painter, placed.place, placed.isLink, m_options);
        }
    }
    if (m_animations.IsEmpty()) {
        m_timer.stop();
    }
    m_changed(drawn);
}

void CPagePicture::ClearItems() {
    m_timer.stop();
    m_animations.Clear();
    m_places.clear();
}

}  // namespace kuralim::editor
