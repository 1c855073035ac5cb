#include "desktop/mascot_box.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "desktop/look.h"
#include "desktop/screen_fit.h"

namespace kuralim::desktop {
namespace {

constexpr char kMascotPicture[] = "mascot/normal";
constexpr char kHintPicture[] = "common/bulb";
/// The Japanese fonts leave no space between their lines.
constexpr char kAiryParagraph[] = "<div style='white-space: pre-wrap; line-height: 130%'>%1</div>";
constexpr QSize kHintSize(28, 28);
constexpr int kNarrowestText = 220;
constexpr int kWidestText = 500;
constexpr int kNarrowestButton = 104;
constexpr int kMargin = 18;
constexpr int kSpacing = 12;
constexpr int kShortestList = 100;

QLabel* MakeTextLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->hide();
    return label;
}

/// Many texts begin or end with blank lines. The layout does the placing, so they are dropped.
QString WithoutPadding(const QString& text) {
    QStringList lines = text.split('\n');
    while (!lines.isEmpty() && lines.first().trimmed().isEmpty()) {
        lines.removeFirst();
    }
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) {
        lines.removeLast();
    }
    return lines.join('\n');
}

/// Makes the label as wide as its longest line, so that it wraps only where that would be too wide.
void ShowText(QLabel& label, const QString& text) {
    const QString shown = WithoutPadding(text);
    label.setText(QString(kAiryParagraph).arg(shown.toHtmlEscaped()));
    label.setAccessibleName(shown);
    label.setVisible(!shown.isEmpty());
    label.ensurePolished();
    const int slack = label.fontMetrics().height() / 2;
    const int widest = label.fontMetrics().size(0, shown).width() + slack;
    label.setMinimumWidth(std::clamp(widest, kNarrowestText, kWidestText));
}

bool IsEnter(const QKeyEvent& key) {
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

}  // namespace

MascotBox::MascotBox(QWidget* parent, const QString& caption, const QString& text)
    : QDialog(parent),
      m_picture(new QLabel(this)),
      m_heading(MakeTextLabel(this)),
      m_text(MakeTextLabel(this)),
      m_hint(new QLabel(this)),
      m_detailLabel(MakeTextLabel(this)),
      m_detail(MakeTextLabel(this)),
      m_body(new QVBoxLayout),
      m_buttons(new QHBoxLayout) {
    setWindowTitle(caption);
    m_heading->setStyleSheet("font-weight: bold");
    m_detailLabel->setStyleSheet("font-weight: bold; font-size: 13px");
    m_detail->setStyleSheet("font-size: 13px");
    m_hint->setPixmap(PicturePixmap(kHintPicture, kHintSize));
    m_hint->setAccessibleName("ヒント");
    m_hint->hide();

    m_body->addWidget(m_heading);
    m_body->addWidget(m_text, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(m_picture, 0, Qt::AlignTop);
    top->addLayout(m_body, 1);
    top->addWidget(m_hint, 0, Qt::AlignTop);
    m_buttons->addStretch();
    m_buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(kSpacing);
    layout->addLayout(top, 1);
    layout->addLayout(m_buttons);
    layout->addWidget(m_detailLabel);
    layout->addWidget(m_detail);

    SetPicture(kMascotPicture);
    SetText(text);
}

void MascotBox::SetText(const QString& text) {
    ShowText(*m_text, text);
}

void MascotBox::SetPicture(const QString& picture, QSize size) {
    m_picture->setPixmap(picture.isEmpty() ? QPixmap() : PicturePixmap(picture, size));
    m_picture->setVisible(!picture.isEmpty());
}

void MascotBox::SetHeading(const QString& heading) {
    ShowText(*m_heading, heading);
}

void MascotBox::SetDetail(const QString& label, const QString& detail) {
    ShowText(*m_detailLabel, detail.isEmpty() ? QString() : label);
    ShowText(*m_detail, detail);
}

void MascotBox::SetHint(const QString& tip) {
    m_hint->setToolTip(tip);
    m_hint->setVisible(!tip.isEmpty());
}

void MascotBox::AddWidget(QWidget* widget) {
    m_body->addWidget(widget);
}

QPushButton* MascotBox::AddButton(const QString& text, int result) {
    auto* button = new QPushButton(text, this);
    button->ensurePolished();
    button->setMinimumWidth(std::max(kNarrowestButton, button->sizeHint().width()));
    button->installEventFilter(this);
    connect(button, &QPushButton::clicked, this, [this, result] {
        m_ctrlHeld = QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
        done(result);
    });
    m_buttons->insertWidget(m_buttons->count() - 1, button);
    if (m_defaultButton == nullptr) {
        SetDefaultButton(button);
    }
    return button;
}

void MascotBox::SetDefaultButton(QPushButton* button) {
    m_defaultButton = button;
    button->setDefault(true);
    button->setFocus();
}

void MascotBox::SetEscapeResult(std::optional<int> result) {
    m_escapeResult = result;
}

void MascotBox::IgnoreHeldEnter() {
    m_ignoreHeldEnter = true;
}

void MascotBox::CloseAfter(std::chrono::milliseconds time) {
    m_noticeTime = time;
}

void MascotBox::FitTextOnScreen() {
    constexpr int kFewestLines = 3;
    if (m_textScrolls || !m_text->isVisibleTo(this)) {
        return;
    }
    const auto excess = [this] {
        layout()->activate();
        const int width = minimumSizeHint().width();
        return std::max(heightForWidth(width), minimumSizeHint().height()) - ScreenRoom(*this).height();
    };
    // A list below the text gives up its room first, as it scrolls anyway.
    for (int index = 0; index < m_body->count() && excess() > 0; ++index) {
        if (auto* list = qobject_cast<QAbstractScrollArea*>(m_body->itemAt(index)->widget())) {
            list->setMinimumHeight(std::max(kShortestList, list->minimumHeight() - excess()));
        }
    }
    if (excess() <= 0) {
        return;
    }
    m_textScrolls = true;
    auto* scroller = new QScrollArea;
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->viewport()->setAutoFillBackground(false);
    const int textHeight = m_text->heightForWidth(m_text->minimumWidth());
    const int barWidth = scroller->verticalScrollBar()->sizeHint().width();
    const int overflow = excess();
    delete m_body->replaceWidget(m_text, scroller);
    scroller->setWidget(m_text);
    scroller->setMinimumWidth(m_text->minimumWidth() + barWidth);
    scroller->setFixedHeight(std::max(textHeight - overflow, kFewestLines * m_text->fontMetrics().lineSpacing()));
}

int MascotBox::Run() {
    FitTextOnScreen();
    layout()->activate();
    const int width = minimumSizeHint().width();
    setMinimumSize(width, std::max(heightForWidth(width), minimumSizeHint().height()));
    resize(minimumSize());

    QTimer noticeTimer;
    if (m_noticeTime) {
        connect(&noticeTimer, &QTimer::timeout, this, [this] { done(kBoxCancel); });
        noticeTimer.start(*m_noticeTime);
    }

    // What the box gives when the program is told to end while it is open.
    const int resultIfInterrupted = m_escapeResult.value_or(kBoxCancel);
    bool answered = false;
    connect(this, &QDialog::finished, &noticeTimer, [&answered] { answered = true; });

    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    const int result = exec();
    QGuiApplication::restoreOverrideCursor();
    return answered ? result : resultIfInterrupted;
}

void MascotBox::Interrupt() {
    done(m_escapeResult.value_or(kBoxCancel));
}

void MascotBox::InterruptAll() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* box = dynamic_cast<MascotBox*>(window); box != nullptr && box->isVisible()) {
            box->Interrupt();
        }
    }
}

void MascotBox::reject() {
    if (m_escapeResult) {
        done(*m_escapeResult);
    }
}

bool MascotBox::IsIgnored(const QKeyEvent& key) const {
    return IsEnter(key) && m_ignoreHeldEnter && key.isAutoRepeat();
}

bool MascotBox::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && IsIgnored(*static_cast<QKeyEvent*>(event))) {
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void MascotBox::keyPressEvent(QKeyEvent* event) {
    if (!IsEnter(*event)) {
        QDialog::keyPressEvent(event);
    } else if (m_noticeTime) {
        done(kBoxCancel);
    } else if (m_defaultButton != nullptr && !IsIgnored(*event)) {
        m_defaultButton->click();  // QDialog would not, with Ctrl held
    }
}

void MascotBox::mousePressEvent(QMouseEvent* event) {
    if (m_noticeTime && event->button() == Qt::LeftButton) {
        done(kBoxCancel);
    }
}

void ShowMessage(QWidget* parent, const QString& caption, const QString& text) {
    MascotBox box(parent, caption, text);
    box.AddButton("OK", kBoxOk);
    box.Run();
}

bool AskQuestion(QWidget* parent, const QString& caption, const QString& text, const QString& yes, const QString& no) {
    MascotBox box(parent, caption, text);
    box.SetPicture("mascot/ask");
    box.AddButton(yes, kBoxOk);
    box.AddButton(no, kBoxCancel);
    return box.Run() == kBoxOk;
}

}  // namespace kuralim::desktop
