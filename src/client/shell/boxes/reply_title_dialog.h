#pragma once

#include <QDialog>
#include <optional>

#include "client/shell/handoff/hand_off.h"

class QCheckBox;

namespace kuralim::desktop {
class EntryField;
}

namespace kuralim::client {

/// Asks for the title of an answer, and how much of the answered note it starts with.
class CReplyTitleDlg : public QDialog {
public:
    /// With a `sender`, the proposal begins with that class number, which the resulting title leaves out again.
    CReplyTitleDlg(QWidget* parent, const ClientState& state, const Sjis& answeredTitle,
                   const std::optional<Sjis>& sender = std::nullopt);

    std::optional<ReplyChoice> Ask();

    /// "Re: " and the title, never a second "Re:".
    static Sjis MakeProposal(const Sjis& answeredTitle);

    void accept() override;

private:
    Sjis EnteredTitle() const;

    const ClientState& m_state;
    Sjis m_proposal;
    Sjis m_proposalWithSender;
    desktop::EntryField* m_title;
    QCheckBox* m_quote;
    QCheckBox* m_keep;
};

}  // namespace kuralim::client
