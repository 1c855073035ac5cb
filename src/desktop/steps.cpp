#include "desktop/steps.h"

#include <utility>

namespace kuralim::desktop {

Steps::Steps(QObject* parent, std::function<bool()> step, std::function<void()> done)
    : QObject(parent), m_step(std::move(step)), m_done(std::move(done)) {
    m_turn.setSingleShot(true);
    connect(&m_turn, &QTimer::timeout, this, &Steps::RunStep);
    m_turn.start(0);
}

void Steps::RunStep() {
    if (m_holds > 0) {
        m_due = true;
        return;
    }
    if (m_step()) {
        m_turn.start(0);
        return;
    }
    // `done` may destroy this object, and with it the timer whose signal is still being sent.
    QTimer::singleShot(0, this, [this] {
        const std::function<void()> done = std::exchange(m_done, {});
        deleteLater();
        if (done) {
            done();
        }
    });
}

Steps::Hold::Hold(Steps& steps) : m_steps(steps) {
    ++m_steps.m_holds;
}

Steps::Hold::~Hold() {
    if (--m_steps.m_holds == 0 && std::exchange(m_steps.m_due, false)) {
        m_steps.m_turn.start(0);
    }
}

}  // namespace kuralim::desktop
