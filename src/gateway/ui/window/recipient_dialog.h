#pragma once

#include <QDialog>

#include "gateway/core/spool/recipients.h"

class QComboBox;
class QPushButton;

namespace kuralim::gateway {

/// Asks whom a waiting mail should go to instead.
class CRecipientDlg : public QDialog {
public:
    CRecipientDlg(QWidget* parent, const GatewaySettings& settings, const Sjis& subject);

    /// Nothing when the user gives up.
    std::optional<Redirection> Ask();

private:
    void OnPlaceChanged();
    std::optional<Redirection> Chosen() const;

    const GatewaySettings& m_settings;
    std::vector<RecipientPlace> m_places;
    std::vector<RecipientChoice> m_members;
    QComboBox* m_where;
    QComboBox* m_who;
    QPushButton* m_decide = nullptr;
};

}  // namespace kuralim::gateway
