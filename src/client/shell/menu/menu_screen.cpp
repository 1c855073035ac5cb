#include "client/shell/menu/menu_screen.h"

#include <QLabel>
#include <QPainter>

#include "base/format.h"
#include "client/shell/menu/menu_button.h"
#include "desktop/look.h"
#include "formats/japanese_text.h"
#include "pictures/qt_text.h"

namespace kuralim::client {
namespace {

namespace colour = desktop::colour;

constexpr QSize kDesignSize{640, 480};
constexpr QRect kFirstButtonPlace{51, 58, 96, 96};
constexpr int kButtonStep = 51 + 96;
constexpr QRect kQuitPlace{487, 320, 100, 50};
constexpr QRect kIdentityPlace{51, 320, 408, 50};
constexpr QRect kMascotPlace{56, 200, 120, 120};
constexpr int kIdentityFontHeight = 16;

QString IdentityText(const Session& session) {
    const Sjis user = Format("%s%s番　%s", session.className, ToWideDigits(session.seat), session.userName);
    return ToQt(session.schoolName + "\n" + user);
}

}  // namespace

MenuScreen::MenuScreen(ClientState& state, const MenuScreens& screens, QPixmap background, std::function<void()> quit)
    : m_state(state),
      m_background(std::move(background)),
      m_mailTimer(state.settings.config.mailCheckTime, [this] { CheckNewMail(); }),
      m_identity(new QLabel(IdentityText(state.session), this)) {
    AddToRow(new CMenuButton("ノート", "common/note", colour::kGreen, this), screens.notes);
    if (state.settings.menu.mailButton) {
        m_mail = AddToRow(new CMenuButton("電子メール", "common/mail", colour::kBlue, this), screens.mail);
        m_mail->SetReading(state.UsesKanji() ? "" : "でんし", 2);
    }
    AddToRow(new CMenuButton("電子掲示板", "common/board", colour::kOrange, this), screens.boards)
        ->SetReading(state.UsesKanji() ? "" : "でんしけいじばん", 5);
    AddToRow(new CMenuButton("データベース", "common/database", colour::kViolet, this), screens.databases);
    m_quit = new CMenuButton("終わり", "common/finish", colour::kRed, this);
    connect(m_quit, &QAbstractButton::clicked, this, std::move(quit));

    m_identity->setTextFormat(Qt::PlainText);
    m_identity->setStyleSheet("background: white; border: 2px solid #4A3B32; border-radius: 8px; padding: 0 4px");

    CheckNewMail();
    m_mailTimer.Start();
}

CMenuButton* MenuScreen::AddToRow(CMenuButton* button, const MenuScreens::Opener& open) {
    m_row.push_back(button);
    button->setEnabled(open != nullptr);
    connect(button, &QAbstractButton::clicked, this, [this, open] {
        m_mailTimer.Stop();
        open(window(), m_state);
        CheckNewMail();
        m_mailTimer.Start();
    });
    return button;
}

void MenuScreen::CheckNewMail() {
    const bool hasNewMail = m_state.link.HasNewMail();
    if (m_mail != nullptr) {
        m_mail->SetPicture(hasNewMail ? "client/new_mail" : "common/mail");
        m_mail->setAccessibleDescription(hasNewMail ? "新しいメール" : "");
    }
}

QRect MenuScreen::Scaled(const QRect& design) const {
    const QSize size = window()->size();
    const auto byWidth = [&](int length) { return length * size.width() / kDesignSize.width(); };
    const int top = design.y() * size.height() / kDesignSize.height();
    return {byWidth(design.x()), top, byWidth(design.width()), byWidth(design.height())};
}

void MenuScreen::resizeEvent(QResizeEvent* /*event*/) {
    QRect place = kFirstButtonPlace;
    for (CMenuButton* button : m_row) {
        button->setGeometry(Scaled(place));
        place.translate(kButtonStep, 0);
    }
    m_quit->setGeometry(Scaled(kQuitPlace));
    m_identity->setGeometry(Scaled(kIdentityPlace));
    QFont identityFont = font();
    identityFont.setPixelSize(
        std::max(kIdentityFontHeight, kIdentityFontHeight * window()->width() / kDesignSize.width()));
    m_identity->setFont(identityFont);
}

void MenuScreen::showEvent(QShowEvent* /*event*/) {
    m_row.front()->setFocus();
}

void MenuScreen::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_background.isNull()) {
        painter.drawTiledPixmap(rect(), m_background);
    }
    // The mascot sits on the identity box, however wide the screen is.
    QRect mascot = Scaled(kMascotPlace);
    mascot.setBottom(m_identity->y());
    desktop::DrawPicture(painter, "mascot/happy", mascot);
}

}  // namespace kuralim::client
