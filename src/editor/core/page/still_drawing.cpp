#include "editor/core/page/still_drawing.h"

#include "imaging/pictures/drawing.h"
#include "page/page_colours.h"

namespace kuralim::editor {

void StillDrawing::LoadPicture(const Path& file, NoteColour paper) {
    m_image = QImage(kPageWidth, kPageHeight, QImage::Format_RGB32);
    m_image.fill(page::ToQColor(paper));
    if (const pictures::LoadedPicture loaded = pictures::LoadPictureFile(file)) {
        pictures::TilePicture(m_image, loaded.picture, m_image.rect());
    }
}

}  // namespace kuralim::editor
