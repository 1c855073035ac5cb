#pragma once

#include <QDialog>

#include <optional>

#include "desktop/entry_field.h"

class QRadioButton;
class QVBoxLayout;

namespace kuralim::roster {

/// Asks for one text, which must not be empty.
class EntryDialog : public QDialog {
public:
    /// Nothing when the user gives up.
    std::optional<Sjis> Ask();
    void accept() override;

protected:
    struct Texts {
        QString caption;
        QString label;
        QString emptyNotice;
        QString noticeCaption = "注意";
    };

    EntryDialog(QWidget* parent, Texts texts, std::size_t maxBytes);

    QVBoxLayout* m_layout;
    desktop::EntryField* m_field;

private:
    Texts m_texts;
};

class CClassNameDlg : public EntryDialog {
public:
    /// Without `isTeacherClass` it offers no classification.
    CClassNameDlg(QWidget* parent, const Sjis& name, std::optional<bool> isTeacherClass);
    std::optional<bool> IsTeacherClass() const;

private:
    QRadioButton* m_teachers = nullptr;
};

class CPasswordDlg : public EntryDialog {
public:
    CPasswordDlg(QWidget* parent, const QString& message);
};

class CNoteDiskDriveDlg : public EntryDialog {
public:
    CNoteDiskDriveDlg(QWidget* parent, const Sjis& proposedDrive);
};

/// Masks the field, and keeps it to the characters that a password can have.
void MakePasswordField(QLineEdit& field);

}  // namespace kuralim::roster
