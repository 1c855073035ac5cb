#pragma once

#include <QAbstractButton>
#include <QColor>

namespace kuralim::client {

/// A big picture button of the main menu. Picture and caption grow with it. A square one has its caption below the
/// picture, a wide one beside it.
class CMenuButton : public QAbstractButton {
public:
    CMenuButton(const QString& caption, const QString& picture, const QColor& colour, QWidget* parent);

    void SetPicture(const QString& picture);
    /// Writes `reading` in small hiragana above the first `kanjiCount` characters of the caption.
    void SetReading(const QString& reading, int kanjiCount);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void DrawCard(QPainter& painter, const QRectF& card) const;
    void DrawCaption(QPainter& painter, const QRectF& place) const;

    QString m_picture;
    QColor m_colour;
    QString m_reading;
    int m_kanjiCount = 0;
};

}  // namespace kuralim::client
