#pragma once

#include <chrono>

#include "base/path.h"
#include "base/sjis.h"
#include "desktop/mascot_box.h"

// The mascot's boxes. Each is made and run in one go: `CMessageDlg(this, "ヒント", text).Run()`. The parent may be
// null. Line breaks and blanks around a text are dropped, since the boxes centre it themselves.
namespace kuralim::client {

struct LinkFailure;

inline constexpr std::chrono::milliseconds kShortNotice{2000};
inline constexpr std::chrono::milliseconds kLongNotice{3000};

/// A message with the one button "はい".
class CMessageDlg : public desktop::MascotBox {
public:
    CMessageDlg(QWidget* parent, const Sjis& caption, const Sjis& text);
};

// A box grows with its text, so these differ from the message only in what they are used for.
using CLongMessageDlg = CMessageDlg;
using CSmallMessageDlg = CMessageDlg;
using CInfoMessageDlg = CMessageDlg;
using CHintDlg = CMessageDlg;

/// Goes away by itself, or at a click or Enter.
class CNoticeDlg : public desktop::MascotBox {
public:
    CNoticeDlg(QWidget* parent, const Sjis& caption, const Sjis& text, std::chrono::milliseconds time = kShortNotice);
};

/// A question. An Enter key that is still held down from the list before does not answer it.
class CAskDlg : public desktop::MascotBox {
public:
    CAskDlg(QWidget* parent, const Sjis& caption, const Sjis& text, const Sjis& yes = "はい",
            const Sjis& no = "やめる");

    /// True for the first button.
    bool Ask() { return Run() == desktop::kBoxOk; }

protected:
    QPushButton* m_noButton;
};

/// A question whose second answer is the default.
class CAskCustomDlg : public CAskDlg {
public:
    CAskCustomDlg(QWidget* parent, const Sjis& caption, const Sjis& text, const Sjis& yes = "はい",
                  const Sjis& no = "やめる");
};

/// Whether to try a removable disk again.
class CReadAgainDlg : public CAskDlg {
public:
    CReadAgainDlg(QWidget* parent, const Sjis& caption, const Sjis& text)
        : CAskDlg(parent, caption, text, "もう一度読む") {}
};

struct LeftoverNoteInfo {
    Sjis schoolName;
    Sjis classAndNumber;
    Sjis userName;
    Sjis title;
};

/// Whether to store a note that a failed save left on this PC.
class CSaveOrKeepDlg : public CAskDlg {
public:
    CSaveOrKeepDlg(QWidget* parent, const LeftoverNoteInfo& note);
};

void ShowNetworkError(const LinkFailure& failure);
void ShowCannotRead(const Path& file, const Sjis& caption = "ヒント");
void ShowCannotWrite(const Path& file);
/// Asks the teacher to set up the school's subjects.
void ShowNoSubjects(QWidget* parent);
/// The standard box, captioned "エラー".
void ShowError(QWidget* parent, const Sjis& text);

}  // namespace kuralim::client
