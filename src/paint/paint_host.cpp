#include "paint/paint_host.h"

#include <QWidget>

#include "base/format.h"
#include "base/places.h"

namespace kuralim::paint {
namespace {

QPoint Scaled(QPoint point, double factor) {
    return {static_cast<int>(point.x() * factor + 0.5), static_cast<int>(point.y() * factor + 0.5)};
}

}  // namespace

QPoint ViewMapping::ToView(QPoint point) const {
    return Scaled(point, zoom) + origin;
}

QRect ViewMapping::ToView(const QRect& area) const {
    const QPoint one(1, 1);
    return {ToView(area.topLeft()), ToView(area.bottomRight() + one) - one};
}

QPoint ViewMapping::ViewPointToCanvas(QPoint point) const {
    return zoom == 1.0 ? point - origin : Scaled(point - origin, 1 / zoom);
}

void PaintHost::Invalidate(const QRect& viewArea) {
    CanvasWidget().update(viewArea);
}

QPoint PaintHost::ScrollBy(QPoint) {
    return {};
}

Sjis PaintHost::FaultText(OptionFault fault) const {
    switch (fault) {
    case OptionFault::BadInterval: return Format(Words().Text(MessageId::BadValue), "[幅]");
    case OptionFault::BadLength: return Format(Words().Text(MessageId::BadValue), "[長さ]");
    default: return Words().Text(MessageId::ChooseItem);
    }
}

Profile PaintHost::OwnSettings() const {
    return Profile(TempFolder() / "KRWRITE.INI");
}

}  // namespace kuralim::paint
