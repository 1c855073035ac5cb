#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

namespace kuralim::desktop {

/// Work that must stay on the window thread, such as drawing a printer's sheets, done as steps run one at a time
/// from the event loop: between two steps the windows repaint and take their clicks, and no event loop is nested
/// inside the work. The work hands its sequel back instead of waiting for it.
///
/// `step` does one step and says whether another follows; it checks for itself whether the user has stopped the work.
/// `done` runs once, straight after the last step, so that nothing of the user's comes between the two. A step may
/// show a modal box: no other step begins until it has returned. A step or `done` may destroy the object, or its
/// parent. A step that throws ends the work without `done`, and the exception goes on as from any other handler.
/// For the window thread only.
class Steps : public QObject {
public:
    /// Begins at the next turn of the event loop. Destroying the object, or its parent, drops the steps not yet run
    /// and `done`.
    Steps(QObject* parent, std::function<bool()> step, std::function<void()> done);

    /// No further step begins until the hold ends: for a question about the work, whose own event loop would run it.
    /// It may outlive the steps.
    class Hold {
    public:
        explicit Hold(Steps& steps);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        QPointer<Steps> m_steps;
    };

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void RunStep();
    /// A timer of no interval fires after what the window system has sent meanwhile; a posted call may not.
    void NextTurn() { m_turn = startTimer(0); }

    std::function<bool()> m_step;
    std::function<void()> m_done;
    /// The timer of the next step, 0 while none is due.
    int m_turn = 0;
    int m_holds = 0;
    bool m_due = false;
};

}  // namespace kuralim::desktop
