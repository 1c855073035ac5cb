#pragma once

#include "desktop/mascot_box.h"
#include "editor/messages/messages.h"

// The editor's small message boxes. Those of finishing a note are in finish_dialogs.h.
namespace kuralim::editor {

/// A box whose only answer is "はい". With Ctrl held, that shows the last file error to the administrator.
class NoticeBox : public desktop::MascotBox {
public:
    void Show();

protected:
    NoticeBox(const Messages& messages, const Sjis& text, const QString& picture);

private:
    const Messages& m_messages;
};

class CConfirmDlg : public NoticeBox {
public:
    CConfirmDlg(const Messages& messages, const Sjis& text);
};

class CHintDlg : public NoticeBox {
public:
    CHintDlg(const Messages& messages, const Sjis& text);
};

/// `detail` is for the administrator and may be empty.
class CCallTeacherDlg : public NoticeBox {
public:
    CCallTeacherDlg(const Messages& messages, const Sjis& text, const Sjis& detail);
};

/// Why an object button did not open. Escape does not close it.
class CObjectButtonErrorDlg : public CCallTeacherDlg {
public:
    CObjectButtonErrorDlg(const Messages& messages, const Sjis& headline, const Sjis& text, const Sjis& detail);
};

/// `Run` gives `kBoxOk` for reading again.
class CReadAgainDlg : public desktop::MascotBox {
public:
    CReadAgainDlg(const Messages& messages, const Sjis& text);
};

/// A hint that also explains what dragging is.
class CDragHintDlg : public desktop::MascotBox {
public:
    CDragHintDlg(const Messages& messages, const Sjis& text);
};

/// The same for the drawing, where the selection tool has to be chosen first.
class CRangeHintDlg : public CDragHintDlg {
public:
    CRangeHintDlg(const Messages& messages, const Sjis& text);
};

enum class YesNo { Yes, YesWithCtrl, No };

class CYesNoDlg : public desktop::MascotBox {
public:
    /// What the light bulb tells.
    enum class Hint { None, CtrlDiscards, NothingWritten };

    CYesNoDlg(const Messages& messages, const Sjis& question, Hint hint = Hint::None);
    YesNo Ask();
};

}  // namespace kuralim::editor
