#pragma once

#include <QDialog>

#include "client/shell/login/login_protocol.h"
#include "client/shell/state/client_state.h"

class QLabel;
class QVBoxLayout;

namespace kuralim::desktop {
class EntryField;
}

namespace kuralim::client {

/// A masked field as long as a password may be.
desktop::EntryField* NewPasswordField(const QString& label);

/// A line that stays empty until the dialog waits for the server; it keeps its room, so the dialog does not jump.
QLabel* NewWaitingWord(const ClientState& state);
/// ProvePassword, saying on `word` meanwhile that the server is checking: under guessing it may take a minute.
Proof ProveSayingSo(QLabel& word, ClientState& state, const Sjis& typed);

/// Asks for a new password twice, and closes once the server has taken it.
class CNewPasswordDlg : public QDialog {
public:
    CNewPasswordDlg(QWidget* parent, ClientState& state);

    void accept() override;

protected:
    /// Puts a labelled field above the others and gives it the focus.
    desktop::EntryField* AddFieldOnTop(const QString& label);

    ClientState& m_state;
    QVBoxLayout* m_fields;

private:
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
    QLabel* m_waiting;
};

}  // namespace kuralim::client
