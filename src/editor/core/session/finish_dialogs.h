#pragma once

#include <QTimer>
#include <chrono>
#include <functional>

#include "desktop/mascot_box.h"
#include "editor/messages/messages.h"
#include "editor/start/command_line.h"

class QCheckBox;

namespace kuralim::editor {

/// Says that an empty reply goes nowhere.
class CNothingWrittenDlg : public desktop::MascotBox {
public:
    CNothingWrittenDlg(const Messages& messages, const Sjis& text);
};

enum class FinishChoice {
    KeepWriting,
    Send,  ///< Save, then mail, post or add the note.
    SaveOnly,
    SendThanks,  ///< Save, then mail the answer to a board post to its author.
    Discard,
};

/// The finishing question of a reply. Escape saves without sending.
class CFinishWritingDlg : public desktop::MascotBox {
public:
    CFinishWritingDlg(const Messages& messages, ReplyKind kind);
    FinishChoice Ask();

private:
    void SetKind(ReplyKind kind, MessageId question);

    const Messages& m_messages;
    QPushButton* m_send;
    QPushButton* m_saveOnly;
    QCheckBox* m_thanks = nullptr;
};

/// Shown while a note is copied to the server again and again. Neither Enter nor Escape closes it.
class CSaveRetryDlg : public desktop::MascotBox {
public:
    explicit CSaveRetryDlg(QWidget* parent);

    /// Shows the box and tries `copy` up to `attempts` times, each after `wait` or at Enter or a click, counting them
    /// in the box. After a copy that worked it says so until `notice` has passed, or Enter or a click. Whether a copy
    /// worked; once the program is told to end, no further copy is tried.
    bool Retry(int attempts, std::chrono::milliseconds wait, std::chrono::milliseconds notice,
               const std::function<bool()>& copy);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void SetCountText(const Sjis& text);
    void ShowSaved();
    void GoOnNow();

    QLabel* m_count;
    /// Makes the next attempt, or ends the notice; while the box runs.
    std::function<void()> m_goOn;
    /// Runs m_goOn when it is due.
    QTimer m_turn;
};

}  // namespace kuralim::editor
