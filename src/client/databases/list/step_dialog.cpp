#include "client/databases/list/step_dialog.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>

#include "desktop/look.h"
#include "pictures/qt_text.h"

namespace kuralim::client {
namespace {

constexpr QSize kDialogSize{620, 440};

}  // namespace

StepDialog::StepDialog(QWidget* parent, ClientState& state, const QString& caption)
    : QDialog(parent),
      m_state(state),
      m_body(new QVBoxLayout),
      m_bottom(new QHBoxLayout),
      m_guide(desktop::TextLabel({}, desktop::TextRole::Guide)) {
    setWindowTitle(caption);
    // The guide has a row of its own, so that its line never needs to break beside the buttons.
    auto* guide = new QHBoxLayout;
    guide->addWidget(desktop::PictureLabel("mascot/hello", {56, 56}));
    guide->addWidget(m_guide);
    guide->addStretch();
    m_bottom->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_body, 1);
    layout->addLayout(guide);
    layout->addLayout(m_bottom);
    resize(kDialogSize);
}

QPushButton* StepDialog::AddButton(const QString& text, const QString& picture, std::function<void()> action) {
    auto* button = new desktop::PictureButton(text, picture);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, std::move(action));
    m_bottom->addWidget(button);
    return button;
}

void StepDialog::SetGuide(const Sjis& text) {
    m_guide->setText(ToQt(text));
}

void StepDialog::keyPressEvent(QKeyEvent* event) {
    if (!event->isAutoRepeat()) {
        QDialog::keyPressEvent(event);
    }
}

}  // namespace kuralim::client
