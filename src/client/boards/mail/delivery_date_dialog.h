#pragma once

#include <QDate>
#include <QDialog>
#include <optional>

#include "base/clock.h"
#include "client/boards/mail/destination.h"

class QComboBox;
class QRadioButton;

namespace kuralim::client {

/// Asks on which later day a mail inside the school is to arrive, and whether it is for the person or for whoever has
/// the seat by then.
class CDeliveryDateDlg : public QDialog {
public:
    CDeliveryDateDlg(QWidget* parent, const Seat& receiver, const Clock& clock = SystemClock());

    std::optional<OutgoingMail> Ask();

private:
    void FillMonths();
    void FillDays();

    Seat m_receiver;
    QDate m_tomorrow;
    QComboBox* m_year;
    QComboBox* m_month;
    QComboBox* m_day;
    QRadioButton* m_toSeat;
};

}  // namespace kuralim::client
