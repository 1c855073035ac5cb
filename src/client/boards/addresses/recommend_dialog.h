#pragma once

#include <QDialog>

#include "client/boards/addresses/address_book.h"
#include "client/shell/state/client_state.h"

class QLabel;

namespace kuralim::desktop {
class EntryField;
}

namespace kuralim::client {

/// Recommends an entry of everyone's book with a comment, rewrites that comment, or withdraws it.
class CRecommendDlg : public QDialog {
public:
    CRecommendDlg(QWidget* parent, const ClientState& state, const AddressEntry& entry);

    /// The new comment, empty to withdraw the recommendation; nothing when cancelled.
    std::optional<Sjis> Ask();

    void accept() override;

private:
    QWidget* NewQuestion();
    QWidget* NewForm();
    void ShowForm(const QString& caption, const QString& explanation);

    const ClientState& m_state;
    QLabel* m_explanation;
    desktop::EntryField* m_comment;
    QWidget* m_question;
    QWidget* m_form;
};

}  // namespace kuralim::client
