#include "client/shell/boxes/reply_title_dialog.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>

#include "client/shell/boxes/field_checks.h"
#include "client/shell/helpers/note_files.h"
#include "client/shell/state/client_state.h"
#include "desktop/entry_field.h"
#include "desktop/look.h"
#include "formats/japanese_text.h"

namespace kuralim::client {
namespace {

/// Five digits and a blank.
constexpr std::size_t kSenderBytes = 6;
constexpr std::size_t kSenderAndReBytes = kSenderBytes + 3;

void Exclude(QCheckBox* box, QCheckBox* other) {
    QObject::connect(box, &QCheckBox::clicked, other, [other] { other->setChecked(false); });
}

}  // namespace

CReplyTitleDlg::CReplyTitleDlg(QWidget* parent, const ClientState& state, const Sjis& answeredTitle,
                               const std::optional<Sjis>& sender)
    : QDialog(parent),
      m_state(state),
      m_proposal(MakeProposal(answeredTitle)),
      m_title(new desktop::EntryField("ノートの題名", kMaxTitleBytes)),
      m_quote(new QCheckBox("文を引用する。")),
      m_keep(new QCheckBox("文や絵をそのままのこす。")) {
    setWindowTitle("ノートの題名は？");
    if (sender) {
        m_proposalWithSender = FitText(*sender + " " + m_proposal, kMaxTitleBytes, CutMark::Dots);
    }
    m_title->SetValue(sender ? m_proposalWithSender : m_proposal);
    m_title->setMinimumWidth(340);
    PutCaretAtEndOnFocus(*m_title);
    Exclude(m_quote, m_keep);
    Exclude(m_keep, m_quote);

    auto* fields = new QVBoxLayout;
    fields->addWidget(m_title);
    fields->addWidget(m_quote);
    fields->addWidget(m_keep);
    auto* top = new QHBoxLayout;
    top->addWidget(desktop::PictureLabel("common/reply", {64, 64}));
    top->addLayout(fields, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    desktop::AddDialogButtons(*this, *layout, "次へ");
    m_title->setFocus();
}

Sjis CReplyTitleDlg::MakeProposal(const Sjis& answeredTitle) {
    const std::size_t mark = answeredTitle.Lower().Find("re:");
    return FitText(mark == Sjis::npos ? "Re: " + answeredTitle : answeredTitle.Mid(mark), kMaxTitleBytes,
                   CutMark::Dots);
}

void CReplyTitleDlg::accept() {
    if (m_title->Value().empty()) {
        RefuseField(*m_title, m_state.ConfirmCaption(), "\n\n　　　ノートの題名を書いてね。");
        return;
    }
    QDialog::accept();
}

Sjis CReplyTitleDlg::EnteredTitle() const {
    const Sjis text = m_title->Value();
    const bool keptSender = m_proposalWithSender.Find(' ') == kSenderBytes - 1 &&
                            text.StartsWithNoCase(m_proposalWithSender.Mid(0, kSenderAndReBytes));
    return keptSender ? text.Mid(kSenderBytes) : text;
}

std::optional<ReplyChoice> CReplyTitleDlg::Ask() {
    if (exec() != Accepted) {
        return std::nullopt;
    }
    // Against what the user was shown, the sender's number included.
    const Sjis& shown = m_proposalWithSender.empty() ? m_proposal : m_proposalWithSender;
    ReplyChoice choice{.title = EnteredTitle(), .titleChanged = m_title->Value() != shown};
    if (m_quote->isChecked()) {
        choice.start = ReplyStart::QuotedText;
    } else if (m_keep->isChecked()) {
        choice.start = ReplyStart::WholeNote;
    }
    return choice;
}

}  // namespace kuralim::client
