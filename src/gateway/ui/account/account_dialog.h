#pragma once

#include <QDialog>
#include <optional>
#include <set>

#include "desktop/application.h"
#include "desktop/entry_field.h"
#include "gateway/core/settings/mail_account.h"
#include "gateway/ui/window/background.h"

class QCheckBox;
class QRadioButton;
class QTabWidget;

namespace kuralim::gateway {

/// The school's mail account. Both "設定" and the connection check write it at once.
class CMailAccountDlg : public QDialog {
public:
    CMailAccountDlg(QWidget* parent, AdminPaths paths);

    void accept() override;
    void reject() override;

private:
    QWidget* CreateAccountTab();
    QWidget* CreateDetailTab();
    AccountForm Entered() const;
    /// The check asks for the account name before the address, as its own window lists them.
    bool HasRequiredFields(bool forCheck);
    bool Save(bool forCheck = false);
    void OnCheck();

    AdminPaths m_paths;
    AccountForm m_stored;

    QTabWidget* m_tabs;
    desktop::EntryField* m_pop3Host = nullptr;
    desktop::EntryField* m_smtpHost = nullptr;
    desktop::EntryField* m_address = nullptr;
    desktop::EntryField* m_user = nullptr;
    desktop::EntryField* m_password = nullptr;
    desktop::EntryField* m_smtpPort = nullptr;
    desktop::EntryField* m_pop3Port = nullptr;
    QCheckBox* m_smtpNeedsTls = nullptr;
    QCheckBox* m_pop3NeedsTls = nullptr;
    /// Boxes the teacher clicked: only these may clear what a gateway learnt meanwhile.
    std::set<const QCheckBox*> m_tlsClicked;
    QCheckBox* m_popBeforeSmtp = nullptr;
    QCheckBox* m_authenticates = nullptr;
    QRadioButton* m_plain = nullptr;
    std::optional<desktop::WaitCursor> m_waiting;
    /// Last, so that a check has ended before what it uses goes.
    BackgroundWork m_background;
};

}  // namespace kuralim::gateway
