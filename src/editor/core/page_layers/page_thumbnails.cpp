#include "editor/core/page_layers/page_thumbnails.h"

#include <QPainter>

#include "editor/core/drawing/drawing_file.h"
#include "editor/core/page_layers/page_painter.h"
#include "page/page_colours.h"

namespace kuralim::editor {

PageThumbnails::PageThumbnails(const Environment& environment, PageFiles store, const NoteFonts& fonts)
    : m_store(std::move(store)), m_objects(environment, m_videos) {
    m_videos.SetView(m_playerParent);
    m_objects.SetFonts(fonts);
}

QImage PageThumbnails::Render(int page) {
    PageFile file = m_store.LoadPageText(page).ValueOr({});
    m_objects.LoadPageObjectsFromTemp(m_store, page);
    TextGrid grid(m_objects);
    grid.LayoutRecords(std::move(file.text), file.values.writingMode);

    QImage image(kPageWidth, kPageHeight, QImage::Format_RGB32);
    LoadDrawing(image, m_objects.Files().Drawing(), file.values.colours.paper.Bgr());
    QPainter painter(&image);
    PaintPageText(painter, grid, m_objects, {.linkColour = page::ToQColor(file.values.colours.link)});
    return image;
}

}  // namespace kuralim::editor
