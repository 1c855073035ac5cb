#pragma once

#include <QDialog>
#include <optional>

#include "client/shell/link/class_lists.h"
#include "client/shell/state/client_state.h"

class QComboBox;

namespace kuralim::client {

struct SeatChoice {
    SchoolClass schoolClass;
    int seat = 0;
};

/// Asks a user for class and seat number.
class CClassNumberDlg : public QDialog {
public:
    CClassNumberDlg(QWidget* parent, ClientState& state);

    std::optional<SeatChoice> Ask();

    void accept() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FillLists();

    ClientState& m_state;
    std::vector<SchoolClass> m_classes;
    /// The first entry of each list is its label, and no choice.
    QComboBox* m_classList;
    QComboBox* m_numberList;
};

}  // namespace kuralim::client
