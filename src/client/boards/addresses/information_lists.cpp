#include "client/boards/addresses/information_lists.h"

#include <QComboBox>
#include <QFormLayout>

#include "base/format.h"
#include "client/shell/boxes/field_checks.h"
#include "desktop/entry_field.h"
#include "desktop/look.h"
#include "formats/japanese_text.h"
#include "pictures/qt_text.h"

namespace kuralim::client {
namespace {

constexpr std::size_t kMaxKeywordBytes = 24;

enum ListIndex { kNoChoice = -1, kWithdraw, kCreate, kFirstItem };

}  // namespace

CAddressInfoDlg::CAddressInfoDlg(QWidget* parent, const ClientState& state, const Keyword& proposal)
    : QDialog(parent),
      m_state(state),
      m_name(new desktop::EntryField("情報", kMaxKeywordBytes)),
      m_reading(new desktop::EntryField("読みがな", kMaxKeywordBytes)) {
    setWindowTitle("情報をいれよう");
    m_name->SetValue(proposal.name);
    m_name->setMinimumWidth(240);
    m_reading->SetValue(proposal.reading);
    auto* form = new QFormLayout;
    form->addRow(m_name->accessibleName(), m_name);
    form->addRow(m_reading->accessibleName(), m_reading);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    desktop::AddDialogButtons(*this, *layout, "決めた");
}

void CAddressInfoDlg::accept() {
    if (RequireText(*m_name,
                    m_state.Word("\n情報をいれてから、｢決めた｣をおそう。", "\n情報をいれてから、｢決めた｣を押そう。")) &&
        RequireText(*m_reading, m_state.Word("\n情報の読みがなをいれてから、\n｢決めた｣をおそう。",
                                             "\n情報の読みがなをいれてから、\n｢決めた｣を押そう。")) &&
        RequireReading(*m_reading, m_state)) {
        QDialog::accept();
    }
}

std::optional<Keyword> CAddressInfoDlg::Ask() {
    if (exec() != Accepted) {
        return std::nullopt;
    }
    return Keyword{.reading = m_reading->Value(), .name = ToHalfWidthKana(m_name->Value())};
}

InformationLists::InformationLists(ClientState& state, const AddressEntry& entry) : m_state(state) {
    if (const auto keywords = FetchKeywords(state.link)) {
        m_offered.insert(keywords->begin(), keywords->end());
    }
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins({});
    for (int slot = 0; slot < kKeywordsPerEntry; ++slot) {
        m_chosen[slot] = KeywordOf(entry, slot);
        auto* list = m_lists[slot] = desktop::DropDownList(QString("情報%1").arg(slot + 1));
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        connect(list, &QComboBox::activated, this, [this, slot](int index) { Choose(slot, index); });
        layout->addWidget(list);
    }
    Fill();
}

void InformationLists::WriteTo(AddressEntry& entry) const {
    for (int slot = 0; slot < kKeywordsPerEntry; ++slot) {
        SetKeyword(entry, slot, m_chosen[slot]);
    }
}

void InformationLists::Choose(int slot, int index) {
    Keyword& chosen = m_chosen[slot];
    if (index == kWithdraw) {
        chosen = {};
    } else if (index == kCreate) {
        chosen = CAddressInfoDlg(this, m_state, chosen).Ask().value_or(chosen);
    } else {
        chosen = *std::next(m_offered.begin(), index - kFirstItem);
    }
    Fill();
}

void InformationLists::Fill() {
    for (const Keyword& chosen : m_chosen) {
        if (!chosen.name.empty()) {
            m_offered.insert(chosen);
        }
    }
    QStringList texts = {"◆情報の取り消し", "◆新しい情報"};
    for (const Keyword& item : m_offered) {
        texts << ToQt(item.reading.empty() ? item.name : Format("%s(%s)", item.name, item.reading));
    }
    for (int slot = 0; slot < kKeywordsPerEntry; ++slot) {
        const auto chosen = m_offered.find(m_chosen[slot]);
        const auto position = static_cast<int>(std::distance(m_offered.begin(), chosen));
        m_lists[slot]->clear();
        m_lists[slot]->addItems(texts);
        m_lists[slot]->setCurrentIndex(chosen == m_offered.end() ? kNoChoice : kFirstItem + position);
    }
}

}  // namespace kuralim::client
