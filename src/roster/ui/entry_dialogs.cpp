#include "roster/ui/entry_dialogs.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpressionValidator>

#include "desktop/look.h"
#include "roster/core/editing/names.h"
#include "roster/ui/boxes.h"

namespace kuralim::roster {

EntryDialog::EntryDialog(QWidget* parent, Texts texts, std::size_t maxBytes)
    : QDialog(parent),
      m_layout(new QVBoxLayout(this)),
      m_field(new desktop::EntryField(texts.label, maxBytes)),
      m_texts(std::move(texts)) {
    setWindowTitle(m_texts.caption);
    setMinimumWidth(360);
    auto* row = new QFormLayout;
    row->addRow(m_texts.label, m_field);
    m_layout->addLayout(row);
    desktop::AddDialogButtons(*this, *m_layout, "設定");
}

std::optional<Sjis> EntryDialog::Ask() {
    m_field->selectAll();
    m_field->setFocus();
    return exec() == Accepted ? std::optional(m_field->Value()) : std::nullopt;
}

void EntryDialog::accept() {
    if (m_field->text().trimmed().isEmpty()) {
        ShowNotice(this, m_texts.emptyNotice, m_texts.noticeCaption);
        m_field->setFocus();
    } else {
        QDialog::accept();
    }
}

CClassNameDlg::CClassNameDlg(QWidget* parent, const Sjis& name, std::optional<bool> isTeacherClass)
    : EntryDialog(parent, {"クラス名の設定", "クラス名：", "クラス名が入力されていません。", "確認"},
                  kLongestClassName) {
    m_field->SetValue(name);
    if (isTeacherClass) {
        auto* group = new QGroupBox("分類");
        auto* pupils = new QRadioButton("児童・生徒");
        m_teachers = new QRadioButton("先生");
        auto* row = new QHBoxLayout(group);
        row->addWidget(pupils);
        row->addWidget(m_teachers);
        (*isTeacherClass ? m_teachers : pupils)->setChecked(true);
        m_layout->insertWidget(1, group);
        setTabOrder(m_field, pupils);
        setTabOrder(pupils, m_teachers);
    }
}

std::optional<bool> CClassNameDlg::IsTeacherClass() const {
    return m_teachers ? std::optional(m_teachers->isChecked()) : std::nullopt;
}

CPasswordDlg::CPasswordDlg(QWidget* parent, const QString& message)
    : EntryDialog(parent, {"パスワードの設定", "パスワード：", "パスワードを設定して下さい。"}, kLongestPassword) {
    auto* text = new QLabel(message);
    text->setTextFormat(Qt::PlainText);
    m_layout->insertWidget(0, text);
    MakePasswordField(*m_field);
}

CNoteDiskDriveDlg::CNoteDiskDriveDlg(QWidget* parent, const Sjis& proposedDrive)
    : EntryDialog(parent,
                  {"ノートディスクドライブの設定", "ノートディスクドライブ：", "ﾉｰﾄﾃﾞｨｽｸﾄﾞﾗｲﾌﾞを設定して下さい。"}, 1) {
    m_field->SetValue(proposedDrive.Left(1));
    m_field->setMaximumWidth(60);
}

void MakePasswordField(QLineEdit& field) {
    field.setEchoMode(QLineEdit::Password);
    const QRegularExpression singleBytes(QString("[ -~｡-ﾟ]{0,%1}").arg(kLongestPassword));
    field.setValidator(new QRegularExpressionValidator(singleBytes, &field));
}

}  // namespace kuralim::roster
