#include "client/boards/addresses/region_map.h"

#include <QButtonGroup>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <array>

namespace kuralim::client {
namespace {

struct Region {
    const char* name;
    const char* element;  ///< Its id in the picture.
    QPoint label;
};

constexpr std::array kRegions = {
    Region{"北海道", "hokkaido", {166, 34}},
    Region{"東北地方", "tohoku", {260, 124}},
    Region{"関東地方", "kanto", {248, 196}},
    Region{"中部地方", "chubu", {122, 138}},
    Region{"近畿地方", "kinki", {162, 244}},
    Region{"中国・四国地方", "chugoku_shikoku", {64, 178}},
    Region{"九州・沖縄地方", "kyushu_okinawa", {196, 280}},
    Region{"外国", "abroad", {42, 74}},
};

constexpr double kFadedOpacity = 0.35;

}  // namespace

RegionMap::RegionMap(QWidget* parent)
    : QWidget(parent), m_picture(QString(":/boards/japan.svg")), m_regions(new QButtonGroup(this)) {
    setAccessibleName("地図");
    setMinimumSize(280, 280);
    setStyleSheet("QPushButton { font-size: 12px; padding: 2px 4px; border-radius: 7px; }");
    for (int index = 0; const Region& region : kRegions) {
        auto* button = new QPushButton(region.name, this);
        button->setCheckable(true);
        button->setAutoDefault(false);
        m_regions->addButton(button, index++);
    }
    connect(m_regions, &QButtonGroup::idClicked, this, [this] {
        update();
        onChosen();
    });
}

std::optional<Sjis> RegionMap::Chosen() const {
    const int index = m_regions->checkedId();
    return index < 0 ? std::nullopt : std::optional(Sjis::FromUtf8(kRegions.at(index).name));
}

QTransform RegionMap::Placement() const {
    const QSizeF natural = m_picture.viewBoxF().size();
    const double scale = std::min(width() / natural.width(), height() / natural.height());
    return QTransform::fromTranslate((width() - natural.width() * scale) / 2, (height() - natural.height() * scale) / 2)
        .scale(scale, scale);
}

void RegionMap::Draw(QPainter& painter, const QString& element) {
    m_picture.render(&painter, element, Placement().mapRect(m_picture.boundsOnElement(element)));
}

void RegionMap::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    Draw(painter, "sea");
    const int chosen = m_regions->checkedId();
    for (int index = 0; const Region& region : kRegions) {
        painter.setOpacity(chosen < 0 || chosen == index ? 1 : kFadedOpacity);
        Draw(painter, region.element);
        ++index;
    }
}

std::optional<int> RegionMap::HitTestRegion(QPoint point) {
    for (int index = 0; const Region& region : kRegions) {
        QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
        pixel.fill(Qt::transparent);
        QPainter painter(&pixel);
        painter.translate(-point);
        Draw(painter, region.element);
        if (qAlpha(pixel.pixel(0, 0)) != 0) {
            return index;
        }
        ++index;
    }
    return std::nullopt;
}

void RegionMap::mousePressEvent(QMouseEvent* event) {
    if (const auto region = event->button() == Qt::LeftButton ? HitTestRegion(event->pos()) : std::nullopt) {
        m_regions->button(*region)->click();
    }
}

void RegionMap::resizeEvent(QResizeEvent* /*event*/) {
    for (int index = 0; const Region& region : kRegions) {
        QAbstractButton* button = m_regions->button(index++);
        QRect place({}, button->sizeHint());
        place.moveCenter(Placement().map(region.label));
        button->setGeometry(place);
    }
}

}  // namespace kuralim::client
