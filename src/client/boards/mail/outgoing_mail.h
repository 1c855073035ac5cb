#pragma once

#include <optional>

#include "base/path.h"
#include "client/shell/link/server_link.h"

class QWidget;

namespace kuralim::client {

/// ENV of a receiver: whether the note travels whole, or as text with attachments.
inline constexpr char kReceiverUsesKuralim[] = "1";
inline constexpr char kReceiverUsesPlainMail[] = "2";

/// Where one mail goes. It is Internet mail when it has an address.
struct OutgoingMail {
    /// Inside the school: the entry TOB or TOI that names the receiver.
    Sjis destination;
    Sjis deliveryDate;  ///< yyyymmdd; empty for at once.

    Sjis address;
    std::optional<Sjis> subject;  ///< The note's title without one.
    Sjis receiverKind;

    Sjis replyReference;

    Sjis HeaderRecord(const Sjis& title) const;
};

/// The answer to the post or mail with this header record. One from outside is answered at `address`.
OutgoingMail ReplyTo(const CTagRecord& header, const Sjis& address);

/// Sends a note as mail, while a dog carries a letter to the post box.
class CMailSendDlg {
public:
    CMailSendDlg(QWidget* parent, ServerLink& link) : m_parent(parent), m_link(link) {}

    /// True when the server has the mail.
    bool Send(const Path& note, const OutgoingMail& mail);

private:
    QWidget* m_parent;
    ServerLink& m_link;
};

}  // namespace kuralim::client
