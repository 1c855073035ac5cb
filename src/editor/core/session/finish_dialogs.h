#pragma once

#include <chrono>

#include "desktop/mascot_box.h"
#include "editor/messages/messages.h"
#include "editor/start/command_line.h"

class QCheckBox;
class QEventLoop;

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

    void SetCountText(const Sjis& text);
    void ShowSaved();
    /// Returns after `time`, or at Enter or a click. Windows are repainted meanwhile.
    void WaitForKeyOrTime(std::chrono::milliseconds time);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void EndWait();

    QLabel* m_count;
    QEventLoop* m_wait = nullptr;
};

}  // namespace kuralim::editor
