#include "publishing/ui/window/controls.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>

#include "desktop/look.h"
#include "desktop/mascot_box.h"
#include "pictures/qt_text.h"

namespace kuralim::publishing {

void Warn(QWidget* parent, const Sjis& message) {
    desktop::MascotBox box(parent, "確認", ToQt(message));
    box.SetPicture("mascot/alert");
    box.AddButton("OK", desktop::kBoxOk);
    box.Run();
}

QPushButton* ActionButton(const QString& text, const QString& picture, std::function<void()> action) {
    auto* button = new desktop::PictureButton(text, picture);
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, button, std::move(action));
    return button;
}

NameBoxes::NameBoxes(const QString& title, Privacy privacy)
    : QGroupBox(title),
      m_hideSurname(new QCheckBox("姓を非公開にする")),
      m_hideGivenName(new QCheckBox("名を非公開にする")) {
    m_hideSurname->setChecked(!privacy.showsSurname);
    m_hideGivenName->setChecked(!privacy.showsGivenName);
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(16);
    layout->addWidget(desktop::PictureLabel("common/user", {32, 32}));
    layout->addWidget(m_hideSurname);
    layout->addWidget(m_hideGivenName, 1);
}

Privacy NameBoxes::Value() const {
    return {.showsSurname = !m_hideSurname->isChecked(), .showsGivenName = !m_hideGivenName->isChecked()};
}

}  // namespace kuralim::publishing
