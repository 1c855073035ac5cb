#include "paint/dialogs/sample_list.h"

#include <QPainter>
#include <QStyledItemDelegate>

#include "desktop/look.h"
#include "paint/raster/strokes.h"

namespace kuralim::paint {
namespace {

constexpr int kLowestItem = 30;
constexpr int kSideMargin = 10;

class SampleDelegate : public QStyledItemDelegate {
public:
    SampleDelegate(QObject* parent, SampleList::Sampler sampler)
        : QStyledItemDelegate(parent), m_sampler(std::move(sampler)) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->setClipRect(option.rect);
        painter->fillRect(option.rect, selected ? desktop::colour::kAccent : Qt::white);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(0.5, 0.5);
        painter->setPen(selected ? Qt::white : Qt::black);
        m_sampler(*painter, option.rect, index.data(Qt::UserRole).value<Numbers>());
        painter->restore();
    }

private:
    SampleList::Sampler m_sampler;
};

QString TextOf(const Numbers& numbers) {
    QStringList texts;
    for (const int number : numbers) {
        texts.append(QString::number(number));
    }
    return texts.join(',');
}

QLine AxisOf(const QRect& cell) {
    const int middle = cell.top() + cell.height() / 2;
    return {cell.left() + kSideMargin, middle, cell.right() + 1 - kSideMargin, middle};
}

void Stroke(QPainter& painter, QLine line, int width) {
    painter.setPen(QPen(painter.pen().color(), std::max(1, width), Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(line);
}

/// In the samples, the one side is above the line.
void StrokeMark(QPainter& painter, QPoint foot, int kind, int reach, int width) {
    const bool above = kind == ScaleMarkStyle::kOneSide || kind == ScaleMarkStyle::kBothSides;
    const bool below = kind != ScaleMarkStyle::kOneSide;
    Stroke(painter, {foot - QPoint(0, above ? reach : 0), foot + QPoint(0, below ? reach : 0)}, width);
}

}  // namespace

SampleList::SampleList(const QString& name, Sampler sampler) {
    setAccessibleName(name);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setItemDelegate(new SampleDelegate(this, std::move(sampler)));
}

QListWidgetItem& SampleList::Add(const Numbers& numbers, int height) {
    auto* item = new QListWidgetItem(TextOf(numbers), this);
    item->setData(Qt::UserRole, QVariant::fromValue(numbers));
    item->setSizeHint({0, std::max(height, kLowestItem)});
    return *item;
}

void SampleList::AddAll(const std::vector<Numbers>& records) {
    for (const Numbers& numbers : records) {
        Add(numbers);
    }
}

bool SampleList::Select(const Numbers& numbers) {
    // The very item comes before one that only begins alike.
    const auto found = findItems(TextOf(numbers), Qt::MatchExactly) + findItems(TextOf(numbers), Qt::MatchStartsWith);
    if (!found.isEmpty()) {
        setCurrentItem(found.front());
    }
    return !found.isEmpty();
}

std::optional<Numbers> SampleList::Selected() const {
    const auto items = selectedItems();
    return items.isEmpty() ? std::nullopt : std::optional(items.front()->data(Qt::UserRole).value<Numbers>());
}

void SampleLineWidth(QPainter& painter, const QRect& cell, const Numbers& width) {
    Stroke(painter, AxisOf(cell), width[0]);
}

void SampleEraser(QPainter& painter, const QRect& cell, const Numbers& size) {
    QRect square(0, 0, size[0] + 1, size[0] + 1);
    square.moveCenter(cell.center());
    painter.setBrush(Qt::white);
    painter.drawRect(square);
}

void SampleArrow(QPainter& painter, const QRect& cell, const Numbers& arrow) {
    const QLine shaft = AxisOf(cell);
    Stroke(painter, shaft, arrow[0]);
    for (const int angle : {arrow[2], -arrow[2]}) {
        Stroke(painter, {shaft.p2(), PointAtAngle(shaft, angle, arrow[1])}, arrow[0]);
    }
}

void SampleMarkKind(QPainter& painter, const QRect& cell, const Numbers& kind) {
    constexpr int kGaps = 4;
    constexpr int kReach = 5;
    const QLine axis = AxisOf(cell);
    Stroke(painter, axis, 1);
    for (int mark = 0; mark <= kGaps; ++mark) {
        StrokeMark(painter, axis.p1() + QPoint(axis.dx() * mark / kGaps, 0), kind[0], kReach, 1);
    }
}

void SampleScale(QPainter& painter, const QRect& cell, const Numbers& numbers) {
    const ScaleMarkStyle style = ToScaleMarkStyle(numbers);
    const QLine axis = AxisOf(cell);
    Stroke(painter, axis, style.lineWidth);
    for (int mark = 0; mark * style.interval <= axis.dx(); ++mark) {
        const bool major = mark % style.majorEvery == 0;
        const int width = major ? style.majorPenWidth : style.markPenWidth;
        const int reach = width / 2 + (major ? style.majorLength : style.markLength) + 1;
        StrokeMark(painter, axis.p1() + QPoint(mark * style.interval, 0), style.kind, reach, width);
    }
}

void SampleSpray(QPainter& painter, const QRect& cell, const Numbers& kind) {
    QRect blot(0, 0, 40, 40);
    blot.moveCenter(cell.center());
    desktop::DrawPicture(painter, QString("paint/spray_blot_%1").arg(kind[0] + 1), blot);
}

void SampleLetter(QPainter& painter, const QRect& cell) {
    painter.drawText(cell, Qt::AlignCenter, "あ");
}

}  // namespace kuralim::paint
