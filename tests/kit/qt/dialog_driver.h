#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <deque>
#include <functional>
#include <vector>

namespace kuralim::kit {

/// Answers the modal dialogs of this process in the order given:
///
///     DialogDriver dialogs;
///     dialogs.Answer("確認", "をすてます", "はい");
///     dialogs.Work("フォルダを作ろう", [](QWidget& box) { Enter(box, "名前", "発表"); Click(box, "決めた"); });
///     Click(screen, "消そう");
///
/// A dialog that was not announced is cancelled and fails the test, as does a step that is left over at the end.
/// A step may open further dialogs, which the next steps answer, and several steps may work one dialog in turn.
class DialogDriver {
public:
    using Action = std::function<void(QWidget& dialog)>;

    DialogDriver();
    ~DialogDriver();

    /// Clicks `button`; an empty one presses Escape.
    DialogDriver& Answer(const QString& caption, const QString& button);
    /// The same, and the dialog must show `textPart`.
    DialogDriver& Answer(const QString& caption, const QString& textPart, const QString& button);
    DialogDriver& Work(const QString& caption, Action action);
    /// A box of this caption, such as a progress box that the program closes by itself, is left alone unless it is
    /// the next step's.
    DialogDriver& LetBe(const QString& caption);

    /// Whether every step has been taken.
    bool IsDone() const { return m_steps.empty(); }

private:
    struct Step {
        QString caption;
        Action action;
    };

    void LookLater();
    void Look();
    void Take(QWidget& dialog);
    bool WasWorked(const QWidget& dialog) const;

    QObject m_timerContext;
    std::deque<Step> m_steps;
    std::vector<QString> m_letBe;
    std::vector<QPointer<QWidget>> m_worked;
    std::vector<const QWidget*> m_beingWorked;
    QElapsedTimer m_sinceProgress;
};

}  // namespace kuralim::kit
