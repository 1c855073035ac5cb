#include "client/databases/list/switch_dialogs.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include "desktop/look.h"

namespace kuralim::client {

SwitchDialog::SwitchDialog(QWidget* parent, ServerLink& link, CTagRecord& listRecord, const QString& caption,
                           const QString& picture)
    : QDialog(parent), m_link(link), m_record(listRecord), m_boxes(new QVBoxLayout) {
    setWindowTitle(caption);
    auto* columns = new QHBoxLayout;
    columns->addWidget(desktop::PictureLabel(picture, {72, 72}));
    columns->addLayout(m_boxes, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    desktop::AddDialogButtons(*this, *layout, "はい");
}

SwitchDialog::Choice SwitchDialog::AddChoice(DatabaseSwitch which, const QString& title, const QString& first,
                                             const QString& second, OnIs on) {
    auto* box = new QGroupBox(title);
    auto* row = new QHBoxLayout(box);
    QRadioButton* buttons[] = {new QRadioButton(first), new QRadioButton(second)};
    for (QRadioButton* button : buttons) {
        row->addWidget(button, 1);
    }
    if (on == OnIs::First) {
        std::swap(buttons[0], buttons[1]);
    }
    const auto [offButton, onButton] = buttons;
    (IsOn(m_record, which) ? onButton : offButton)->setChecked(true);
    m_boxes->addWidget(box);
    return m_choices.emplace_back(Choice{which, box, onButton});
}

void SwitchDialog::accept() {
    for (const Choice& choice : m_choices) {
        if (choice.on->isChecked() != IsOn(m_record, choice.which)) {
            ToggleSwitch(m_link, m_record, choice.which);
        }
    }
    QDialog::accept();
}

CDisplayModeDlg::CDisplayModeDlg(QWidget* parent, ServerLink& link, CTagRecord& listRecord)
    : SwitchDialog(parent, link, listRecord, "情報の表示状態の切替", "common/eye") {
    AddChoice(DatabaseSwitch::ShowNames, "名前・キーワードの表示切替", "名前を表示", "キーワードを表示", OnIs::First);
    AddChoice(DatabaseSwitch::MapFirst, "最初の表示切替", "さがそう", "情報マップ", OnIs::Second);
}

CEditModeDlg::CEditModeDlg(QWidget* parent, ServerLink& link, CTagRecord& listRecord)
    : SwitchDialog(parent, link, listRecord, "情報の追加変更状態の切替", "common/lock") {
    const Choice edit =
        AddChoice(DatabaseSwitch::EditLocked, "情報の追加や変更を", "許可します。", "禁止します。", OnIs::Second);
    const Choice exchange =
        AddChoice(DatabaseSwitch::ExchangeLocked, "情報の入れかえを", "許可します。", "禁止します。", OnIs::Second);
    exchange.box->setDisabled(edit.on->isChecked());
    connect(edit.on, &QRadioButton::toggled, exchange.box, &QWidget::setDisabled);
}

}  // namespace kuralim::client
