#pragma once

#include <QDialog>
#include <vector>

#include "client/shell/state/client_state.h"

namespace kuralim::desktop {
class EntryField;
}

namespace kuralim::client {

/// Edits where this PC finds the server and its folders. Accepting it writes KRDESKCL.INI and reloads the settings.
class CSettingsDlg : public QDialog {
public:
    CSettingsDlg(QWidget* parent, ClientState& state);

    void accept() override;

private:
    struct Field {
        SettingKey key;
        desktop::EntryField* entry;
    };

    ClientState& m_state;
    std::vector<Field> m_fields;
};

}  // namespace kuralim::client
