#include "base/format.h"
#include "client/boards/mail/mail_box_screen.h"
#include "client/boards/mail/mail_commands.h"
#include "client/boards/mail/postcard.h"
#include "client/shell/boxes/message_boxes.h"
#include "client/shell/boxes/reply_title_dialog.h"
#include "client/shell/link/note_events.h"
#include "client/shell/transfer/note_download.h"
#include "desktop/window_names.h"

namespace kuralim::client {

void CMailBoxDlg::OpenMail(const Row& row) {
    if (RaiseViewerOrEditor(m_state)) {
        return;
    }
    const auto note = NetFetchMailPath(m_state.link, row.id, m_state.settings.config.networkPath);
    if (!note) {
        CMessageDlg(this, m_state.ConfirmCaption(),
                    Format("コンピュータから先生へ：\n\nこのメールを読む事ができません。\n(%s\n\\MAIL\\M%s\\%s.NTD)",
                           m_state.settings.config.networkPath, m_state.session.userId, row.id))
            .Run();
        return;
    }
    m_opened = row.record;
    Switches switches = {"-M", "-R"};
    if (IsAuthorOutsideSchool(m_opened, m_state.session)) {
        switches.emplace_back("-a");
    }
    StartViewer(m_state, *note, switches);
}

void CMailBoxDlg::CopyMailToDisk(const Row& row) {
    if (!ConfirmCopy(this, m_state, row.Cell(0))) {
        return;
    }
    const Download result = DownloadNote(m_state, CommandLine(CommandCode::MailReceiveCopy, row.id));
    if (result == Download::Refused) {
        ShowError(this, "コピーもとファイルがオープンできません。");
    }
    ReportCopy(this, m_state, row.Cell(0), result);
}

void CMailBoxDlg::DeleteMail(const Row& row) {
    if (!CAskDlg(this, m_state.ConfirmCaption(), Format("『%s』\nをすてます。いいよね？", row.Cell(0))).Ask()) {
        return;
    }
    const int position = m_mails->CurrentPosition();
    const bool deleted = NetMailDelete(m_state.link, row.id);
    RefreshList();
    m_mails->Select(position);
    if (deleted) {
        CNoticeDlg(this, m_state.ConfirmCaption(), Format("『%s』\nをすてました。", row.Cell(0))).Run();
    }
}

void CMailBoxDlg::ChooseNote() {
    if (const auto note = m_notes->Choose()) {
        m_postcard->SetNote(*note);
        m_mode = Mode::Addressing;
    }
    ShowMode();
}

void CMailBoxDlg::Send(const OutgoingMail& mail) {
    const PollTimer::Pause pause(m_timer);
    CMailSendDlg(this, m_state.link).Send(m_postcard->Note().path, mail);
    m_mode = Mode::ChoosingNote;
    ShowMode();
}

void CMailBoxDlg::StartReply() {
    desktop::BringToFront(*this);
    const bool isFromOtherSchool = m_opened.Get("ENV") == kReceiverUsesKuralim;
    const auto sender = isFromOtherSchool ? std::optional(m_opened.Get("FRMB")) : std::nullopt;
    if (const auto choice = CReplyTitleDlg(this, m_state, m_opened.Get("TITL"), sender).Ask()) {
        StartReplyEditor(m_state, ReplyKind::Mail, *choice);
    }
}

void CMailBoxDlg::SendReply() {
    const PollTimer::Pause pause(m_timer);
    const Sjis& address = m_opened.Get(m_opened.Get("RPYX").empty() ? "FRMX" : "RPYX");
    CMailSendDlg(this, m_state.link).Send(m_state.editor.LastNote(), ReplyTo(m_opened, address));
    CheckNewMail();
}

void CMailBoxDlg::OnCommand(const desktop::WindowCommand& command) {
    if (m_opened.empty()) {
        return;
    }
    switch (command.id) {
    case desktop::kCommandReply: StartReply(); break;
    case desktop::kCommandNoteSaved:
        ReportNoteEvent(m_state.link, NoteEvent::Created, ReadNoteFacts(m_state.editor.LastNote()));
        break;
    case desktop::kCommandReplyFinished: SendReply(); break;
    case desktop::kCommandViewerClosed: RaiseEditorOrScreen(*this, m_state); break;
    case desktop::kCommandAddAuthorToAddressBook: AddAuthorToAddressBook(m_state.link, m_opened); break;
    default: break;
    }
}

}  // namespace kuralim::client
