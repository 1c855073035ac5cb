#include "client/boards/mail/delivery_date_dialog.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

#include "base/format.h"
#include "desktop/look.h"
#include "pictures/qt_text.h"

namespace kuralim::client {
namespace {

constexpr int kFirstMonthOfSchoolYear = 4;
constexpr int kYearsAtSchool = 6;
constexpr int kLastMonth = 12;

QDate Tomorrow(const Clock& clock) {
    const LocalTime now = clock.LocalNow();
    return QDate(now.year, now.month, now.day).addDays(1);
}

void Fill(QComboBox& list, int first, int last) {
    list.clear();
    for (int number = first; number <= last; ++number) {
        list.addItem(QString::number(number));
    }
}

int NumberIn(const QComboBox& list) {
    return list.currentText().toInt();
}

}  // namespace

CDeliveryDateDlg::CDeliveryDateDlg(QWidget* parent, const Seat& receiver, const Clock& clock)
    : QDialog(parent),
      m_receiver(receiver),
      m_tomorrow(Tomorrow(clock)),
      m_year(desktop::DropDownList("年")),
      m_month(desktop::DropDownList("月")),
      m_day(desktop::DropDownList("日")),
      m_toSeat(new QRadioButton(
          ToQt(Format("配達日に　%d年%d組%d番の人に配達", receiver.grade, receiver.classNumber, receiver.number)))) {
    setWindowTitle("配達日の指定");
    auto* date = new QHBoxLayout;
    date->addWidget(desktop::PictureLabel("common/calendar", {48, 48}));
    date->addWidget(new QLabel("配達日は？"));
    for (QComboBox* list : {m_year, m_month, m_day}) {
        list->setMinimumContentsLength(list == m_year ? 4 : 2);
        date->addWidget(list);
        date->addWidget(new QLabel(list->accessibleName()));
    }
    auto* toPerson = new QRadioButton(ToQt(Format("%sさんに配達", receiver.name)));
    toPerson->setChecked(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(date);
    layout->addWidget(toPerson);
    layout->addWidget(m_toSeat);
    desktop::AddDialogButtons(*this, *layout, "決めた").cancel->setDefault(true);

    // Far enough for a first-grader's letter to arrive at graduation.
    const int years = m_tomorrow.month() < kFirstMonthOfSchoolYear ? kYearsAtSchool - 1 : kYearsAtSchool;
    Fill(*m_year, m_tomorrow.year(), m_tomorrow.year() + years);
    FillMonths();
    connect(m_year, &QComboBox::activated, this, &CDeliveryDateDlg::FillMonths);
    connect(m_month, &QComboBox::activated, this, &CDeliveryDateDlg::FillDays);
}

void CDeliveryDateDlg::FillMonths() {
    Fill(*m_month, NumberIn(*m_year) == m_tomorrow.year() ? m_tomorrow.month() : 1, kLastMonth);
    FillDays();
}

void CDeliveryDateDlg::FillDays() {
    const QDate first = std::max(QDate(NumberIn(*m_year), NumberIn(*m_month), 1), m_tomorrow);
    Fill(*m_day, first.day(), first.daysInMonth());
}

std::optional<OutgoingMail> CDeliveryDateDlg::Ask() {
    if (exec() != Accepted) {
        return std::nullopt;
    }
    return OutgoingMail{
        // With a delivery date, the server reads TOI as the class number of the person meant.
        .destination = TagEntry(m_toSeat->isChecked() ? Sjis("TOB") : Sjis("TOI"), m_receiver.Code()),
        .deliveryDate = Format("%04d%02d%02d", NumberIn(*m_year), NumberIn(*m_month), NumberIn(*m_day)),
    };
}

}  // namespace kuralim::client
