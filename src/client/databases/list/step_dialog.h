#pragma once

#include <QDialog>

#include "client/shell/state/client_state.h"

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace kuralim::client {

/// A dialog that asks for one thing after the other, with the mascot's guide and, below that, the buttons under its
/// body.
class StepDialog : public QDialog {
protected:
    StepDialog(QWidget* parent, ClientState& state, const QString& caption);

    QVBoxLayout& Body() { return *m_body; }
    QPushButton* AddButton(const QString& text, const QString& picture, std::function<void()> action);
    void SetGuide(const Sjis& text);

    /// An Enter key that is held down would run through all the steps.
    void keyPressEvent(QKeyEvent* event) override;

    ClientState& m_state;

private:
    QVBoxLayout* m_body;
    QHBoxLayout* m_bottom;
    QLabel* m_guide;
};

}  // namespace kuralim::client
