#include "editor/dialogs/jump_target_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QStackedWidget>

#include "desktop/entry_field.h"
#include "desktop/input_method.h"
#include "desktop/look.h"
#include "editor/dialogs/jump_targets.h"
#include "editor/dialogs/page_step_field.h"
#include "formats/note/header.h"
#include "pictures/qt_text.h"

namespace kuralim::editor {
namespace {

constexpr int kNumberCharacters = 8;
constexpr std::size_t kTextBytes = 255;
constexpr int kContentWidth = 480;
/// Past the longer scheme's name; the slashes that follow are left unselected too.
constexpr int kSchemeLength = 5;

QFormLayout* AddForm(QStackedWidget& forms) {
    auto* form = new QWidget;
    forms.addWidget(form);
    auto* layout = new QFormLayout(form);
    layout->setContentsMargins({});
    layout->setFormAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    return layout;
}

}  // namespace

CJumpTargetDlg::CJumpTargetDlg(const Messages& messages, JumpSelection selection, Linker linker)
    : QDialog(messages.Parent()),
      m_messages(messages),
      m_selection(std::move(selection)),
      m_linker(std::move(linker)),
      m_kind(new QComboBox),
      m_forms(new QStackedWidget),
      m_page(new PageStepField(m_selection.pageCount)),
      m_number(new desktop::EntryField("情報の番号")),
      m_informationPage(new PageStepField(NoteHeader::kMaxPages)),
      m_address(new desktop::EntryField("アドレス", kTextBytes)),
      m_message(new desktop::EntryField("ジャンプメッセージ", kTextBytes)) {
    setWindowTitle("どこへジャンプする？");
    m_kind->setAccessibleName("ジャンプの種類");
    m_kind->setAccessibleDescription(m_kind->accessibleName());
    m_kind->addItem(desktop::PictureIcon("common/pages"), "他のページへジャンプ");
    m_kind->addItem(desktop::PictureIcon("common/database"), "他の情報へジャンプ");
    m_kind->addItem(desktop::PictureIcon("common/globe"), "ホームページへジャンプ");
    m_kind->setIconSize({24, 24});
    m_kind->setMinimumWidth(kContentWidth);
    m_number->setMaxLength(kNumberCharacters);
    m_number->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_message->setPlaceholderText(m_message->accessibleName());
    m_message->SetValue(m_selection.link.message);

    AddForm(*m_forms)->addRow("ジャンプ先ページ：", m_page);
    QFormLayout* information = AddForm(*m_forms);
    information->addRow("ジャンプ先 情報の番号　", m_number);
    information->addRow("ページ　　　", m_informationPage);
    QFormLayout* web = AddForm(*m_forms);
    web->setRowWrapPolicy(QFormLayout::WrapAllRows);
    web->addRow("ジャンプ先ホームページのアドレス（URL）", m_address);

    const QString button = "ジャンプボタン  ：" + ToQt(m_selection.text);
    auto* buttonText = new QLabel(fontMetrics().elidedText(button, Qt::ElideRight, kContentWidth));
    buttonText->setTextFormat(Qt::PlainText);
    auto* messageRow = new QHBoxLayout;
    messageRow->addWidget(desktop::PictureLabel("choosers/jump_message", {40, 40}));
    messageRow->addWidget(m_message);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setSpacing(10);
    layout->addWidget(m_kind);
    layout->addWidget(buttonText);
    layout->addWidget(m_forms);
    layout->addLayout(messageRow);
    desktop::AddDialogButtons(*this, *layout, "次へ");

    m_kind->setCurrentIndex(static_cast<int>(InitialKind()));
    connect(m_kind, &QComboBox::currentIndexChanged, this, &CJumpTargetDlg::ShowKind);
}

bool CJumpTargetDlg::Run() {
    const desktop::ImeState ime(false);
    const QObject whileOpen;
    connect(qApp, &QApplication::focusChanged, &whileOpen, [this](QWidget*, QWidget* field) {
        if (field == m_message || field == m_address) {
            desktop::SetImeOpen(field == m_message);
        }
    });
    ShowKind();
    exec();
    return m_linked;
}

CJumpTargetDlg::Kind CJumpTargetDlg::ChosenKind() const {
    return static_cast<Kind>(m_kind->currentIndex());
}

CJumpTargetDlg::Kind CJumpTargetDlg::InitialKind() const {
    if (!m_selection.link.target.empty()) {
        return IsInformationTarget(m_selection.link.target) ? Kind::Information : Kind::WebPage;
    }
    return LeadingWebAddress(m_selection.textToPageEnd).empty() ? Kind::Page : Kind::WebPage;
}

QWidget* CJumpTargetDlg::TargetField() const {
    const std::array<QWidget*, 3> fields{m_page, m_number, m_address};
    return fields[m_kind->currentIndex()];
}

void CJumpTargetDlg::ShowKind() {
    const JumpLink& link = m_selection.link;
    m_forms->setCurrentIndex(m_kind->currentIndex());
    TargetField()->setFocus();
    switch (ChosenKind()) {
    case Kind::Page: m_page->SetNumber(link.page > 0 ? link.page : m_selection.currentPage + 1); break;
    case Kind::Information: {
        const InformationPlace place =
            IsInformationTarget(link.target) ? ReadInformationTarget(link.target) : InformationPlace{m_number->Value()};
        m_number->SetValue(place.number);
        m_informationPage->SetNumber(place.page);
        break;
    }
    case Kind::WebPage: FillAddress(); break;
    }
}

void CJumpTargetDlg::FillAddress() {
    const Sjis& target = m_selection.link.target;
    if (IsWebTarget(target) || (!target.empty() && m_selection.showsAnyTarget)) {
        m_address->SetValue(target);
        const int start = kSchemeLength + (target[kSchemeLength] == '/') + (target[kSchemeLength + 1] == '/');
        m_address->setSelection(start, static_cast<int>(m_address->text().size()));
        return;
    }
    const Sjis written = LeadingWebAddress(m_selection.textToPageEnd);
    m_address->SetValue(written.empty() ? "http://" : written);
    m_address->end(false);
}

std::optional<MessageId> CJumpTargetDlg::ReadLink(JumpLink& link) const {
    link.message = m_message->Value();
    switch (ChosenKind()) {
    case Kind::Page:
        link.page = m_page->Number();
        return m_page->HoldsAPage() ? std::nullopt : std::optional(MessageId::JumpPageMissing);
    case Kind::Information:
        link.target = MakeInformationTarget(m_number->Value(), m_informationPage->Number()).value_or(Sjis());
        return link.target.empty() ? std::optional(MessageId::BadInformationNumber) : std::nullopt;
    case Kind::WebPage: break;
    }
    link.target = m_address->Value();
    return CheckWebAddress(link.target);
}

void CJumpTargetDlg::accept() {
    JumpLink link;
    if (const std::optional<MessageId> fault = ReadLink(link)) {
        Refuse(*fault, TargetField());
        return;
    }
    if (link.page != m_selection.currentPage + 1) {
        switch (m_linker(link)) {
        case LinkResult::TooManyMessages: Refuse(MessageId::TooManyJumpMessages, m_message); return;
        case LinkResult::TooManyTargets: Refuse(MessageId::TooManyJumpTargets, TargetField()); return;
        case LinkResult::Linked: m_linked = true;
        }
    }
    QDialog::accept();
}

void CJumpTargetDlg::Refuse(MessageId reason, QWidget* field) {
    m_messages.Confirm(reason);
    field->setFocus();
}

}  // namespace kuralim::editor
