#include "choosers/clipboard_viewer.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

#include "desktop/application.h"
#include "desktop/clipboard.h"
#include "desktop/look.h"
#include "desktop/metafile.h"
#include "pictures/drawing.h"

namespace kuralim::choosers {
namespace {

constexpr QSize kBoard(345, 380);
constexpr QRect kDisplayArea(39, 47, 274, 298);

QRect PlaceOf(QSize picture) {
    const bool fits = picture.boundedTo(kDisplayArea.size()) == picture;
    return {{}, fits ? picture : picture.scaled(kDisplayArea.size(), Qt::KeepAspectRatio).expandedTo({1, 1})};
}

bool PaintBitmap(QPainter& painter) {
    const QImage picture = desktop::ClipboardPicture();
    if (picture.isNull()) {
        return false;
    }
    const QRect place = PlaceOf(picture.size());
    const QSize pixels = place.size() * painter.device()->devicePixelRatioF();
    painter.drawImage(place, picture.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    painter.setPen(Qt::black);
    painter.drawRect(place.adjusted(0, 0, -1, -1));
    return true;
}

void PaintMetafile(QPainter& painter) {
    const Bytes metafile = desktop::ClipboardMetafile();
    if (const std::optional<QSize> size = pictures::GetMetafileSize(metafile)) {
        const QRect place = PlaceOf(*size);
        const pictures::Dib drawn = desktop::RenderMetafile(metafile, place.size());
        painter.drawImage(place, pictures::ToImage(drawn, {pictures::Transparency::Mode::Alpha}));
    }
}

QPixmap PaintBoard(const CClipboardViewDlg::TextPainter& paintText, bool preferPictures) {
    const desktop::WaitCursor wait;
    QPixmap board = desktop::PicturePixmap("choosers/clipboard", kBoard);
    QPainter painter(&board);
    painter.setClipRect(kDisplayArea);
    painter.translate(kDisplayArea.topLeft());
    const bool painted = (preferPictures && PaintBitmap(painter)) ||
                         (paintText && paintText(painter, kDisplayArea.size())) || PaintBitmap(painter);
    if (!painted) {
        PaintMetafile(painter);
    }
    painter.end();
    return board;
}

}  // namespace

CClipboardViewDlg::CClipboardViewDlg(QWidget* parent, const TextPainter& paintText, bool preferPictures)
    : QDialog(parent) {
    setWindowTitle("クリップボード");
    auto* board = new QLabel;
    board->setAccessibleName("クリップボードの内容");
    board->setPixmap(PaintBoard(paintText, preferPictures));
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(board);
    desktop::AddDialogButtons(*this, *layout, "見た", {});
}

}  // namespace kuralim::choosers
