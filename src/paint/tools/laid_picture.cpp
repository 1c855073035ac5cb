#include "paint/tools/laid_picture.h"

#include "pictures/drawing.h"

namespace kuralim::paint {

void LaidPicture::Lay(const QImage& image, QPoint position) {
    m_image = image;
    m_position = position;
    LeaveCopy();
    pictures::BlendImage(m_board.Drawing(), m_image, m_position);
    m_board.Changed(Covered());
}

void LaidPicture::Replace(const QImage& image, QPoint position) {
    // `image` may be our own, which Remove clears.
    const QImage next = image;  // NOLINT(performance-unnecessary-copy-initialization)
    Remove();
    Lay(next, position);
}

void LaidPicture::Adopt(const QImage& image, QPoint position, const QImage& under) {
    m_image = image;
    m_position = position;
    m_under = under;
}

void LaidPicture::LeaveCopy() {
    m_under = Covered().isEmpty() ? QImage() : m_board.Drawing().copy(Covered());
}

void LaidPicture::Remove() {
    pictures::BlendImage(m_board.Drawing(), m_under, Covered().topLeft());
    m_board.Changed(Covered());
    Forget();
}

void LaidPicture::Forget() {
    m_image = {};
    m_under = {};
}

}  // namespace kuralim::paint
