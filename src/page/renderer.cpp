#include "page/renderer.h"

#include <QPainter>
#include <algorithm>

#include "page/page_pass.h"
#include "page/scaling.h"

namespace kuralim::page {

std::int64_t PictureSizeLimit(const DeskSettings::Drawing& settings) {
    return settings.ddbLimit ? pictures::kViewingSizeLimit : pictures::kMaxPictureBytes;
}

const CItemHotspot* RenderedPage::HotspotAt(QPoint point) const {
    const auto found = std::find_if(hotspots.begin(), hotspots.end(),
                                    [point](const CItemHotspot& hotspot) { return hotspot.area.contains(point); });
    return found == hotspots.end() ? nullptr : &*found;
}

RenderedPage PageRenderer::Render(const NotePage& page, const RenderOptions& options) {
    RenderedPage result;
    result.image = QImage(ScaledPage(options.scale), QImage::Format_RGB32);
    if (result.image.isNull()) {
        result.fault = RenderFault::NoMemory;
        return result;
    }
    PagePass(page, options, m_fonts, result).Draw();
    return result;
}

void PageRenderer::PrepareFont(const NotePage& page, const RenderOptions& options) {
    m_fonts.Get(TextStyle(page, options, 0, false, false), options.scale);
}

}  // namespace kuralim::page
