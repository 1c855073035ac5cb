#pragma once

#include "desktop/mascot_box.h"
#include "viewer/messages.h"
#include "viewer/note_file.h"

// The viewer's message boxes. `Run` gives desktop::kBoxOk for the first button.

namespace kuralim::viewer {

class CKidMessageDlg : public desktop::MascotBox {
public:
    CKidMessageDlg(QWidget* parent, const CMessageCatalog& messages, const QString& text);
    CKidMessageDlg(QWidget* parent, const CMessageCatalog& messages, Message message);
};

/// For what a pupil cannot put right.
class CKidCallTeacherDlg : public desktop::MascotBox {
public:
    CKidCallTeacherDlg(QWidget* parent, const CMessageCatalog& messages, const QString& forTeacher,
                       const QString& forAdministrator = {});
};

/// The same with a line for the pupil. Escape does not close it, so that it is not gone before the teacher comes.
class CKidCallTeacherMemDlg : public CKidCallTeacherDlg {
public:
    CKidCallTeacherMemDlg(QWidget* parent, const CMessageCatalog& messages, const QString& forPupil,
                          const QString& forTeacher, const QString& forAdministrator);
};

class CKidYesNoDlg : public desktop::MascotBox {
public:
    enum class Default { First, Second };

    CKidYesNoDlg(QWidget* parent, const CMessageCatalog& messages, const QString& text, const QString& first,
                 const QString& second, Default defaultButton);
};

class CKidReadAgainDlg : public CKidYesNoDlg {
public:
    CKidReadAgainDlg(QWidget* parent, const CMessageCatalog& messages, const QString& text);
};

/// Offers to save a file that is not opened.
class CKidSaveFileDlg : public CKidYesNoDlg {
public:
    CKidSaveFileDlg(QWidget* parent, const CMessageCatalog& messages);
};

void ReportOpenError(QWidget* parent, const CMessageCatalog& messages, CNoteFile::OpenResult result, const Path& note);

void ShowLoadError(QWidget* parent, const CMessageCatalog& messages, LoadError error);

/// Shows the error and asks whether to read the page again.
bool AskToReadAgain(QWidget* parent, const CMessageCatalog& messages, LoadError error);

}  // namespace kuralim::viewer
