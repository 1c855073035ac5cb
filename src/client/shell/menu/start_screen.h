#pragma once

#include <QPixmap>
#include <QWidget>
#include <functional>

#include "base/sjis.h"

class QLabel;
class QPushButton;

namespace kuralim::client {

/// What the main window shows while nobody is logged in: the school's name, "始めよう" and "終わり".
class StartScreen : public QWidget {
public:
    StartScreen(std::function<void()> start, std::function<void()> quit);

    void SetBackground(const QPixmap& picture);
    void SetSchoolName(const Sjis& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* AddButton(const QString& text, const QString& picture, const QRect& place,
                           std::function<void()> action);

    QPixmap m_background;
    QLabel* m_schoolName;
    QPushButton* m_start;
    QPushButton* m_quit;
};

}  // namespace kuralim::client
