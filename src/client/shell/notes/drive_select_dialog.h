#pragma once

#include <QDialog>
#include <optional>

#include "client/shell/state/client_state.h"

class QComboBox;
class QLabel;
class QListWidget;

namespace kuralim::client {

/// Lets the user pick a drive and walk into its folders. Each drive opens where it was left.
class CDriveSelectDlg : public QDialog {
public:
    CDriveSelectDlg(QWidget* parent, ClientState& state);

    static QString Caption(const ClientState& state);

    /// Nothing when the user gives up; an empty path when no drive was chosen.
    std::optional<Path> Ask();

    void accept() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ChooseDrive(int index);
    void List(const Path& folder);

    ClientState& m_state;
    std::vector<char> m_drives;
    Path m_folder;
    QLabel* m_path;
    QListWidget* m_folderList;
    QComboBox* m_driveList;
};

}  // namespace kuralim::client
