#pragma once

#include <QSvgRenderer>
#include <QWidget>
#include <functional>
#include <optional>

#include "base/sjis.h"

class QButtonGroup;

namespace kuralim::client {

/// A map of Japan on which the user chooses a region, by its land or by the button with its name.
class RegionMap : public QWidget {
public:
    explicit RegionMap(QWidget* parent = nullptr);

    /// The region's name as the server knows it.
    std::optional<Sjis> Chosen() const;

    std::function<void()> onChosen;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    /// From the picture's coordinates to the widget's.
    QTransform Placement() const;
    void Draw(QPainter& painter, const QString& element);
    std::optional<int> HitTestRegion(QPoint point);

    QSvgRenderer m_picture;
    QButtonGroup* m_regions;
};

}  // namespace kuralim::client
