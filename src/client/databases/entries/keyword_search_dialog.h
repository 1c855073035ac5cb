#pragma once

#include <QDialog>

#include "client/databases/keyword_slots.h"

namespace kuralim::client {

class KeywordPicker;
struct ClientState;

/// Picks up to three of the keywords that entries of the open database carry.
class CKeywordSearchDlg : public QDialog {
public:
    /// `chosen` follows the user's choice, also when the dialog is cancelled.
    CKeywordSearchDlg(QWidget* parent, ClientState& state, KeywordSlots& chosen);

    void done(int result) override;

private:
    KeywordSlots& m_chosen;
    KeywordPicker* m_picker;
};

}  // namespace kuralim::client
