#include "desktop/steps.h"

#include <QTimerEvent>
#include <utility>

namespace kuralim::desktop {

Steps::Steps(QObject* parent, std::function<bool()> step, std::function<void()> done)
    : QObject(parent), m_step(std::move(step)), m_done(std::move(done)) {
    NextTurn();
}

void Steps::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_turn) {
        QObject::timerEvent(event);
        return;
    }
    killTimer(std::exchange(m_turn, 0));
    RunStep();
}

void Steps::RunStep() {
    if (m_holds > 0) {
        m_due = true;
        return;
    }
    // The step may destroy this object, and with it the function that is running.
    const QPointer<Steps> alive(this);
    const std::function<bool()> step = m_step;
    const bool more = step();
    if (!alive) {
        return;
    }
    if (more) {
        NextTurn();
        return;
    }
    // As Qt's own single-shot timers do, the object may go in its timer's event: `done` may destroy it.
    const std::function<void()> done = std::exchange(m_done, {});
    deleteLater();
    if (done) {
        done();
    }
}

Steps::Hold::Hold(Steps& steps) : m_steps(&steps) {
    ++m_steps->m_holds;
}

Steps::Hold::~Hold() {
    if (m_steps && --m_steps->m_holds == 0 && std::exchange(m_steps->m_due, false)) {
        m_steps->NextTurn();
    }
}

}  // namespace kuralim::desktop
