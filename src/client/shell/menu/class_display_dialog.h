#pragma once

#include <QDialog>

#include "client/shell/link/class_lists.h"
#include "client/shell/state/client_state.h"

class QComboBox;

namespace kuralim::client {

/// Lets a teacher see the boards and databases of one class, of one grade or of the whole school.
class CClassDisplayDlg : public QDialog {
public:
    CClassDisplayDlg(QWidget* parent, ClientState& state);

    void accept() override;

private:
    ClientState& m_state;
    std::vector<SchoolClass> m_choices;
    QComboBox* m_list;
};

}  // namespace kuralim::client
