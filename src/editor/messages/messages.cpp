#include "editor/messages/messages.h"

#include "base/profile.h"
#include "desktop/hints.h"
#include "editor/messages/message_dialogs.h"

namespace kuralim::editor {

void Messages::Confirm(const Sjis& text) const {
    CConfirmDlg(*this, text).Show();
}

void Messages::CallTeacher(const Sjis& text, const Sjis& detail) const {
    CCallTeacherDlg(*this, text, detail).Show();
}

bool Messages::Ask(const Sjis& question) const {
    return CYesNoDlg(*this, question).Ask() == YesNo::Yes;
}

void Messages::ReportFileError(const Path& file, Status error) const {
    const Sjis detail = Format("( %s ) %s", file, Sjis::FromUtf8(error.Message()));
    Profile(HandOverFile()).Set("EDIT", "FileErr", detail).Ignore();
}

Sjis Messages::LastFileError() const {
    return desktop::LastFileError(Profile(HandOverFile()));
}

}  // namespace kuralim::editor
