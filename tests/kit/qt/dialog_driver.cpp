#include "kit/qt/dialog_driver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QThread>
#include <QTimer>
#include <algorithm>

#include "kit/qt/widgets.h"

namespace kuralim::kit {
namespace {

constexpr int kLookIntervalMs = 2;
constexpr int kPatienceMs = 30'000;

std::string Describe(QWidget& dialog) {
    return ('"' + dialog.windowTitle() + "\": " + VisibleText(dialog)).toStdString();
}

/// Ends even a dialog that refuses Escape, so that a failed test does not hang.
void Dismiss(QWidget& dialog) {
    dialog.close();
    dialog.hide();
}

}  // namespace

DialogDriver::DialogDriver() {
    m_sinceProgress.start();
    LookLater();
}

DialogDriver::~DialogDriver() {
    if (!m_steps.empty()) {
        ADD_FAILURE() << "This dialog never came: " << m_steps.front().caption.toStdString();
    }
}

DialogDriver& DialogDriver::Answer(const QString& caption, const QString& button) {
    return Answer(caption, {}, button);
}

DialogDriver& DialogDriver::Answer(const QString& caption, const QString& textPart, const QString& button) {
    return Work(caption, [textPart, button](QWidget& dialog) {
        EXPECT_TRUE(VisibleText(dialog).contains(textPart.trimmed()))
            << Describe(dialog) << "\nlacks: " << textPart.toStdString();
        if (button.isEmpty()) {
            PressKey(dialog, Qt::Key_Escape);
        } else {
            Click(dialog, button);
        }
    });
}

DialogDriver& DialogDriver::Work(const QString& caption, Action action) {
    m_steps.push_back({caption, std::move(action)});
    m_sinceProgress.start();
    return *this;
}

DialogDriver& DialogDriver::LetBe(const QString& caption) {
    m_letBe.push_back(caption);
    return *this;
}

/// A fresh timer each time, because a repeating one does not fire again while a step waits for a further dialog.
void DialogDriver::LookLater() {
    QTimer::singleShot(kLookIntervalMs, &m_timerContext, [this] {
        LookLater();
        Look();
    });
}

void DialogDriver::Look() {
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog == nullptr || std::ranges::count(m_beingWorked, dialog) > 0) {
        return;
    }
    if (!m_steps.empty() && m_steps.front().caption == dialog->windowTitle()) {
        Take(*dialog);
        return;
    }
    const bool blocksTheTest = QThread::currentThread()->loopLevel() > 0;
    if (!blocksTheTest || std::ranges::count(m_letBe, dialog->windowTitle()) > 0) {
        return;
    }
    // One that has been worked may be about to close by itself or to open the next.
    if (!WasWorked(*dialog) || m_sinceProgress.hasExpired(kPatienceMs)) {
        ADD_FAILURE() << "No step answers the dialog " << Describe(*dialog);
        Dismiss(*dialog);
    }
}

void DialogDriver::Take(QWidget& dialog) {
    const Step step = std::move(m_steps.front());
    m_steps.pop_front();
    const QPointer<QWidget> alive(&dialog);
    m_worked.push_back(alive);
    m_beingWorked.push_back(&dialog);
    try {
        step.action(dialog);
    } catch (const std::exception& error) {
        ADD_FAILURE() << error.what();
        if (alive) {
            Dismiss(dialog);
        }
    }
    m_beingWorked.pop_back();
    m_sinceProgress.start();
}

bool DialogDriver::WasWorked(const QWidget& dialog) const {
    return std::ranges::any_of(m_worked, [&](const QPointer<QWidget>& worked) { return worked == &dialog; });
}

}  // namespace kuralim::kit
