#pragma once

#include <QDialog>

#include <array>

#include "formats/admin_paths.h"
#include "gateway/core/settings/schedule.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;

namespace kuralim::desktop {
class EntryField;
}

namespace kuralim::gateway {

/// POSTCFG's window: whether and when mail is transferred, and how much of it is logged.
class CMailSettingsDlg : public QDialog {
public:
    explicit CMailSettingsDlg(AdminPaths paths);

    void accept() override;
    void reject() override;

private:
    QGroupBox* CreateTimingGroup();
    void ReadSettings();
    TransferSchedule Entered() const;
    void EnableControls();
    void OnTransferClicked(bool ticked);
    bool EditAccount();

    AdminPaths m_paths;
    /// As the window opened.
    TransferSchedule m_shown;
    bool m_modified = false;

    QCheckBox* m_transfers;
    QButtonGroup* m_timing;
    std::array<desktop::EntryField*, 3> m_times{};
    desktop::EntryField* m_interval = nullptr;
    QComboBox* m_logLevel;
    /// What means nothing while no mail is transferred.
    QWidget* m_details;
};

}  // namespace kuralim::gateway
