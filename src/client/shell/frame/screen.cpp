#include "client/shell/frame/screen.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>

#include "desktop/input_method.h"
#include "desktop/window_names.h"
#include "pictures/qt_text.h"

namespace kuralim::client {
namespace {

constexpr int kGap = 6;
constexpr int kBorder = 2;
constexpr QSize kEmblemSize{38, 38};
constexpr QSize kMascotSize{44, 44};

/// `row` with free space after it.
QHBoxLayout* LeftAligned(QHBoxLayout* row) {
    auto* outer = new QHBoxLayout;
    outer->addLayout(row);
    outer->addStretch();
    return outer;
}

QPushButton* NewEmblem(const QString& picture) {
    auto* emblem = new QPushButton(desktop::PictureIcon(picture), {});
    emblem->setIconSize(kEmblemSize);
    emblem->setStyleSheet("QPushButton { border: none; background: none; padding: 0; }");
    emblem->setFocusPolicy(Qt::NoFocus);
    emblem->setAutoDefault(false);
    return emblem;
}

}  // namespace

Screen::Screen(QWidget* parent, ClientState& state, const Sjis& caption, const QString& picture)
    : QDialog(parent),
      m_state(state),
      m_frame(new WindowFrame(*this, state)),
      m_contents(new QWidget(this)),
      m_emblem(NewEmblem(picture)),
      m_section(new QGroupBox),
      m_guide(desktop::TextLabel({}, desktop::TextRole::Guide)),
      m_top(new QHBoxLayout),
      m_modeRow(new QHBoxLayout),
      m_toolRow(new QHBoxLayout),
      m_bottomButtons(new QHBoxLayout),
      m_bottomRow(new QHBoxLayout),
      m_body(new QVBoxLayout),
      m_modes(new QButtonGroup(this)),
      m_subModes(new QButtonGroup(this)),
      m_end(NewButton("終わり", "common/finish", [this] { reject(); })),
      m_decide(NewButton("決めた", "common/ok", [this] { Decide(); })),
      m_windowLink(*this, {}, [this](const desktop::WindowCommand& command) { Receive(command); }),
      m_modeFit(*m_top),
      m_bottomFit(*m_bottomRow) {
    setWindowTitle(ToQt(caption));
    m_emblem->setAccessibleName(windowTitle());
    m_decide->setDefault(true);
    // The longest guide beside "決めた" just fits a 640 x 480 screen; beside wider buttons those draw tighter.
    m_guide->setStyleSheet("QLabel { font-size: 14px; padding: 3px 6px; }");
    m_guide->hide();

    // A widget of their own puts the mode buttons first for screen readers, although they are added last.
    auto* modes = new QWidget;
    m_modeRow->setContentsMargins({});
    m_modeRow->setSpacing(kGap);
    modes->setLayout(m_modeRow);
    m_top->addWidget(m_emblem);
    m_top->addWidget(modes);
    m_top->addStretch();
    m_top->addWidget(m_end);

    auto* section = new QVBoxLayout(m_section);
    section->setContentsMargins(kGap, kGap, kGap, kGap);
    section->addLayout(LeftAligned(m_toolRow));
    section->addLayout(m_body, 1);

    m_bottomRow->addWidget(desktop::PictureLabel("mascot/hello", kMascotSize));
    m_bottomRow->addWidget(m_guide, 1);
    m_bottomRow->addStretch();
    m_bottomRow->addLayout(m_bottomButtons);
    m_bottomRow->addWidget(m_decide);
    m_bottomFit.Add(m_decide);

    auto* contents = new QVBoxLayout(m_contents);
    contents->setContentsMargins(kGap, kGap, kGap, kGap);
    contents->setSpacing(kGap);
    contents->addLayout(m_top);
    contents->addWidget(m_section, 1);
    contents->addLayout(m_bottomRow);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->setContentsMargins(kBorder, 0, kBorder, kBorder);
    layout->setSpacing(0);
    layout->addWidget(m_frame);
    layout->addWidget(m_contents, 1);
}

desktop::PictureButton* Screen::NewButton(const QString& text, const QString& picture, Action action) {
    auto* button = new desktop::PictureButton(text, picture);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, std::move(action));
    return button;
}

desktop::PictureButton* Screen::AddModeButton(const QString& text, const QString& picture, Action action) {
    auto* button = NewButton(text, picture, std::move(action));
    button->setCheckable(true);
    m_modes->addButton(button);
    m_modeRow->addWidget(button);
    m_modeFit.Add(button);
    return button;
}

desktop::PictureButton* Screen::AddSubModeButton(const QString& text, const QString& picture, Action action) {
    auto* button = AddToolButton(text, picture, std::move(action));
    button->setCheckable(true);
    m_subModes->addButton(button);
    return button;
}

desktop::PictureButton* Screen::AddToolButton(const QString& text, const QString& picture, Action action) {
    auto* button = NewButton(text, picture, std::move(action));
    m_toolRow->addWidget(button);
    return button;
}

desktop::PictureButton* Screen::AddBottomButton(const QString& text, const QString& picture, Action action) {
    auto* button = NewButton(text, picture, std::move(action));
    m_bottomButtons->addWidget(button);
    m_bottomFit.Add(button);
    return button;
}

desktop::PictureButton* Screen::AddTopButton(const QString& text, const QString& picture, Action action) {
    auto* button = NewButton(text, picture, std::move(action));
    m_top->insertWidget(m_top->indexOf(m_end), button);
    return button;
}

void Screen::SetSection(const Sjis& title) {
    m_section->setTitle(ToQt(title).trimmed());
}

void Screen::SetGuide(const Sjis& text) {
    m_guide->setText(ToQt(text));
    m_guide->setVisible(!text.empty());
    // The screens set the guide last when they change mode, after the buttons.
    FitRows();
}

void Screen::Receive(const desktop::WindowCommand& command) {
    switch (command.id) {
    case desktop::kCommandImeState: desktop::SetImeOpen(command.value != 0); [[fallthrough]];
    case desktop::kCommandNoteSaved:
    case desktop::kCommandReplyFinished: m_state.editor.HeardFrom(); break;
    case desktop::kCommandReply:
    case desktop::kCommandViewerClosed: m_state.viewer.HeardFrom(); break;
    default: break;
    }
    OnCommand(command);
}

void Screen::OnCommand(const desktop::WindowCommand& command) {
    if (auto* opener = parentWidget() != nullptr ? dynamic_cast<Screen*>(parentWidget()->window()) : nullptr) {
        opener->OnCommand(command);
    }
}

void Screen::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QDialog::keyPressEvent(event);
    } else if (!event->isAutoRepeat() && m_decide->isVisible()) {
        m_decide->click();
    }
}

void Screen::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FitRows();
}

void Screen::FitRows() {
    const QMargins margins = m_contents->layout()->contentsMargins();
    const int room = m_contents->width() - margins.left() - margins.right();
    m_modeFit.Fit(room);
    m_bottomFit.Fit(room);
}

void Screen::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setPen(QPen(desktop::colour::kAccent, 2 * kBorder));
    painter.drawRect(rect());
}

}  // namespace kuralim::client
