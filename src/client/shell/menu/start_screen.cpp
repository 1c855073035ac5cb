#include "client/shell/menu/start_screen.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

#include "desktop/look.h"
#include "pictures/qt_text.h"

namespace kuralim::client {
namespace {

// The screen never changes its size, and these places belong to the background picture.
constexpr QRect kLogoPlace{272, 72, 346, 104};
constexpr QRect kMascotPlace{112, 266, 128, 128};
constexpr QRect kSchoolNamePlace{317, 226, 288, 38};
constexpr QRect kStartPlace{280, 328, 186, 62};
constexpr QRect kQuitPlace{480, 328, 140, 62};
constexpr std::size_t kSchoolNameBytes = 34;

}  // namespace

StartScreen::StartScreen(std::function<void()> start, std::function<void()> quit)
    : m_schoolName(desktop::TextLabel({}, desktop::TextRole::Heading, this)),
      m_start(AddButton("始めよう", "common/play", kStartPlace, std::move(start))),
      m_quit(AddButton("終わり", "common/finish", kQuitPlace, std::move(quit))) {
    m_schoolName->setGeometry(kSchoolNamePlace);
    m_schoolName->setAlignment(Qt::AlignCenter);
    m_schoolName->setStyleSheet("font-size: 16px");
}

QPushButton* StartScreen::AddButton(const QString& text, const QString& picture, const QRect& place,
                                    std::function<void()> action) {
    auto* button = new desktop::PictureButton(text, picture, desktop::PictureButton::Layout::Beside, this);
    button->setStyleSheet("font-size: 22px; font-weight: bold");
    button->setIconSize({36, 36});
    button->setGeometry(place);
    button->installEventFilter(this);
    connect(button, &QPushButton::clicked, this, std::move(action));
    return button;
}

void StartScreen::SetBackground(const QPixmap& picture) {
    m_background = picture;
    update();
}

void StartScreen::SetSchoolName(const Sjis& name) {
    m_schoolName->setText(ToQt(name.Left(kSchoolNameBytes)));
}

void StartScreen::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(0, 0, m_background);
    desktop::DrawPicture(painter, "client/logo", kLogoPlace);
    desktop::DrawPicture(painter, "mascot/hello", kMascotPlace);
}

void StartScreen::showEvent(QShowEvent* /*event*/) {
    m_start->setFocus();
}

bool StartScreen::eventFilter(QObject* watched, QEvent* event) {
    auto* button = static_cast<QPushButton*>(watched);
    if (event->type() == QEvent::FocusIn) {
        m_start->setDefault(button == m_start);
        m_quit->setDefault(button == m_quit);
    }
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up: m_start->setFocus(); return true;
    case Qt::Key_Right:
    case Qt::Key_Down: m_quit->setFocus(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!key->isAutoRepeat()) {
            button->click();
        }
        return true;
    default: return false;
    }
}

}  // namespace kuralim::client
