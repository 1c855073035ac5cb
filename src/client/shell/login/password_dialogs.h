#pragma once

#include <QDialog>

#include "client/shell/state/client_state.h"

class QVBoxLayout;

namespace kuralim::desktop {
class EntryField;
}

namespace kuralim::client {

/// A masked field as long as a password may be.
desktop::EntryField* NewPasswordField(const QString& label);

/// Asks for a new password twice, and closes once the server has taken it.
class CNewPasswordDlg : public QDialog {
public:
    CNewPasswordDlg(QWidget* parent, ClientState& state);

    void accept() override;

protected:
    /// Puts a labelled field above the others and gives it the focus.
    desktop::EntryField* AddFieldOnTop(const QString& label);

    ClientState& m_state;

private:
    QVBoxLayout* m_fields;
    desktop::EntryField* m_repeated = nullptr;
    desktop::EntryField* m_new = nullptr;
};

/// Asks for the old password first.
class CChangePasswordDlg : public CNewPasswordDlg {
public:
    CChangePasswordDlg(QWidget* parent, ClientState& state);

    void accept() override;

private:
    desktop::EntryField* m_old;
};

}  // namespace kuralim::client
