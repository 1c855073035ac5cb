#include "client/boards/mail/outgoing_mail.h"

#include "client/boards/mail/mail_commands.h"
#include "client/shell/transfer/note_upload.h"
#include "desktop/mascot_box.h"

namespace kuralim::client {

Sjis OutgoingMail::HeaderRecord(const Sjis& title) const {
    const Sjis receiver = address.empty() ? destination + OptionalTagEntry("SDTE", deliveryDate)
                                          : TagEntry("MAIL", subject.value_or(title)) + TagEntry("TOXI", address) +
                                                OptionalTagEntry("ENV", receiverKind);
    return RecordOf(TagEntry("TITL", title) + receiver + OptionalTagEntry("IRPY", replyReference));
}

OutgoingMail ReplyTo(const CTagRecord& header, const Sjis& address) {
    if (header.Get("FRMX").empty()) {
        return {.destination = TagEntry("TOI", header.Get("FRMI")), .replyReference = header.Get("MSGI")};
    }
    return {.address = address, .receiverKind = header.Get("ENV"), .replyReference = header.Get("MSGI")};
}

bool CMailSendDlg::Send(const Path& note, const OutgoingMail& mail) {
    const auto contents = ReadNoteToSend(m_parent, note);
    if (!contents) {
        return false;
    }
    const Sjis record = Terminated(mail.HeaderRecord(contents->Header().Title()));
    const bool fitsFrame = record.size() <= kMaxFramePayload;
    if (fitsFrame && !NetMailSend(m_link)) {
        return false;
    }
    if (!fitsFrame || m_link.Answer(record).Code() != kReplyOk) {
        if (m_link.IsConnected()) {
            desktop::ShowMessage(m_parent, "確認", "送り先がまちがっています。");
        }
        return false;
    }
    if (!SendUnansweredNote(m_link, *contents)) {
        return false;
    }
    UploadStory(m_parent, "手紙を送ります。",
                UploadStory::Delivery("boards/dog", "boards/post_box", contents->IsLarge()))
        .Play();
    return true;
}

}  // namespace kuralim::client
