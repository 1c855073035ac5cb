#include "client/shell/login/class_number_dialog.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>

#include "base/format.h"
#include "client/shell/boxes/field_checks.h"
#include "client/shell/boxes/message_boxes.h"
#include "desktop/look.h"
#include "pictures/qt_text.h"

namespace kuralim::client {
namespace {

constexpr int kLastSeat = 99;
constexpr int kSpacing = 18;

QComboBox* NewList(const QString& label, int width) {
    auto* list = new QComboBox;
    list->setAccessibleName(label);
    list->setAccessibleDescription(label);
    list->setStyleSheet("font-size: 20px; combobox-popup: 0");
    list->setMinimumWidth(width);
    list->addItem(label);
    return list;
}

}  // namespace

CClassNumberDlg::CClassNumberDlg(QWidget* parent, ClientState& state)
    : QDialog(parent), m_state(state), m_classList(NewList("学年、組", 230)), m_numberList(NewList("番号", 110)) {
    setWindowTitle("あなたの学年、組、番号は？");
    FillLists();

    auto* row = new QHBoxLayout;
    row->addWidget(desktop::PictureLabel("mascot/ask", {80, 80}));
    row->addWidget(m_classList);
    row->addWidget(m_numberList);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(kSpacing, kSpacing, kSpacing, kSpacing);
    layout->setSpacing(kSpacing);
    layout->addLayout(row);

    QPushButton* next = desktop::AddDialogButtons(*this, *layout, "次へ").ok;
    next->setEnabled(false);
    for (QComboBox* list : {m_classList, m_numberList}) {
        connect(list, &QComboBox::currentIndexChanged, next, [this, next] {
            next->setEnabled(m_classList->currentIndex() > 0 && m_numberList->currentIndex() > 0);
        });
    }
}

void CClassNumberDlg::FillLists() {
    m_classes = FetchClasses(m_state.link);
    for (const SchoolClass& schoolClass : m_classes) {
        m_classList->addItem(ToQt(schoolClass.name.Left(kListedClassNameBytes)));
    }
    for (int seat = 1; seat <= kLastSeat; ++seat) {
        m_numberList->addItem(ToQt(Format("%2d番", seat)));
    }
}

std::optional<SeatChoice> CClassNumberDlg::Ask() {
    if (exec() != Accepted) {
        return std::nullopt;
    }
    return SeatChoice{m_classes.at(m_classList->currentIndex() - 1), m_numberList->currentIndex()};
}

void CClassNumberDlg::keyPressEvent(QKeyEvent* event) {
    const bool isEnter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (isEnter && !event->isAutoRepeat()) {
        accept();  // also while "次へ" is disabled, so that the user hears what is missing
    } else {
        QDialog::keyPressEvent(event);
    }
}

void CClassNumberDlg::accept() {
    if (m_classList->currentIndex() == 0) {
        CInfoMessageDlg(this, "ヒント",
                        m_state.Word("「学年、組」と「番号」をえらぼう。", "「学年、組」と「番号」を選ぼう。"))
            .Run();
        FocusAfterBox(*m_classList);
    } else if (m_numberList->currentIndex() == 0) {
        CSmallMessageDlg(this, "ヒント", m_state.Word("「番号」もえらぼう。", "「番号」も選ぼう。")).Run();
        FocusAfterBox(*m_numberList);
    } else {
        QDialog::accept();
    }
}

}  // namespace kuralim::client
