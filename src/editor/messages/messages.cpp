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
    const Sjis words = Sjis::FromUtf8(error.Message());
    // A refused file's failure names it already, and the box is narrow.
    const bool named = !file.Name().empty() && words.Raw().find(file.Name().Raw()) != std::string::npos;
    const Sjis detail = named ? words : Format("( %s ) %s", file, words);
    Profile(HandOverFile()).Set("EDIT", "FileErr", detail).Ignore();
}

Sjis Messages::LastFileError() const {
    return desktop::LastFileError(Profile(HandOverFile()));
}

}  // namespace kuralim::editor
