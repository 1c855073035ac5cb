#include "page/object_marks.h"

#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

namespace kuralim::page {
namespace {

QString ResourceOf(ObjectMark mark) {
    switch (mark) {
    case ObjectMark::Sound: return ":/mascot/sound.svg";
    case ObjectMark::Movie: return ":/mascot/video.svg";
    case ObjectMark::Player: return ":/mascot/player.svg";
    default: return ":/mascot/object.svg";
    }
}

}  // namespace

ObjectMark MarkOfObject(const NoteObject& object) {
    const RiffOrMidi content = RecogniseRiffOrMidi(object.file);
    if (content == RiffOrMidi::Wave) {
        return ObjectMark::Sound;
    }
    const Sjis extension = object.Extension();
    const bool isMovie =
        content == RiffOrMidi::Avi || IsVideoType(extension) || extension == "MOV" || extension == "QT";
    return isMovie ? ObjectMark::Movie : ObjectMark::Other;
}

void DrawObjectMark(QPainter& painter, ObjectMark mark, const QRect& area) {
    const QSize pixels = painter.deviceTransform().mapRect(area).size();
    if (pixels.isEmpty()) {
        return;
    }
    const QString key = QString("mark %1 %2x%3").arg(ResourceOf(mark)).arg(pixels.width()).arg(pixels.height());
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = QPixmap(pixels);
        pixmap.fill(Qt::transparent);
        QPainter markPainter(&pixmap);
        QSvgRenderer(ResourceOf(mark)).render(&markPainter);
        markPainter.end();
        QPixmapCache::insert(key, pixmap);
    }
    painter.drawPixmap(area, pixmap);
}

}  // namespace kuralim::page
