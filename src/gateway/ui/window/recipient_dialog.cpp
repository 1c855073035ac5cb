#include "gateway/ui/window/recipient_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>

#include "base/format.h"
#include "desktop/look.h"
#include "pictures/qt_text.h"

namespace kuralim::gateway {

CRecipientDlg::CRecipientDlg(QWidget* parent, const GatewaySettings& settings, const Sjis& subject)
    : QDialog(parent),
      m_settings(settings),
      m_places(ListPlaces(settings)),
      m_where(new QComboBox),
      m_who(new QComboBox) {
    setWindowTitle("受信者の変更");
    m_where->setAccessibleName("どこの");
    m_who->setAccessibleName("だれへ");
    m_who->setMinimumWidth(280);
    for (const RecipientPlace& place : m_places) {
        m_where->addItem(ToQt(place.name));
    }
    QLabel* heading = desktop::TextLabel(ToQt(Format("「%s」の", subject)), desktop::TextRole::Heading);
    heading->setWordWrap(true);

    auto* fields = new QFormLayout;
    fields->addRow("どこの", m_where);
    fields->addRow("だれへ", m_who);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(new QLabel("受信者を変更して受信処理を行います。　"));
    layout->addLayout(fields);
    m_decide = desktop::AddDialogButtons(*this, *layout, "決めた").ok;

    connect(m_where, &QComboBox::currentIndexChanged, this, &CRecipientDlg::OnPlaceChanged);
    OnPlaceChanged();
}

std::optional<Redirection> CRecipientDlg::Ask() {
    return exec() == Accepted ? Chosen() : std::nullopt;
}

void CRecipientDlg::OnPlaceChanged() {
    m_members = m_places.empty() ? m_members : FillMembers(m_settings, m_places[m_where->currentIndex()]);
    m_who->clear();
    for (const RecipientChoice& member : m_members) {
        m_who->addItem(ToQt(member.label));
    }
    m_who->setEnabled(!m_members.empty());
    m_decide->setEnabled(Chosen().has_value());
}

std::optional<Redirection> CRecipientDlg::Chosen() const {
    if (!m_members.empty()) {
        return m_members[m_who->currentIndex()].redirection;
    }
    if (m_places.empty() || m_places[m_where->currentIndex()].classCode != 0) {
        return std::nullopt;
    }
    return Redirection{m_places[m_where->currentIndex()].name};
}

}  // namespace kuralim::gateway
