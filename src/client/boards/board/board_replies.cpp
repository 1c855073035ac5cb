#include "base/format.h"
#include "client/boards/addresses/address_book.h"
#include "client/boards/board/board_row.h"
#include "client/boards/board/board_screen.h"
#include "client/boards/board/post_list.h"
#include "client/boards/board/posting.h"
#include "client/boards/mail/outgoing_mail.h"
#include "client/shell/boxes/message_boxes.h"
#include "client/shell/boxes/reply_title_dialog.h"
#include "client/shell/link/note_events.h"
#include "desktop/window_names.h"
#include "formats/note/reader.h"

namespace kuralim::client {
namespace {

/// The value of `kCommandReplyFinished` for an answer that goes onto the board and not by mail.
constexpr int kReplyOnBoard = 0;

Switches ViewerSwitches(const Board& board, const CTagRecord& post, const Session& session) {
    Switches switches = {"-B"};
    if (!board.isClosed) {
        switches.emplace_back("-R");
    }
    if (board.isAnonymous) {
        switches.emplace_back("-u");
    } else if (IsAuthorOutsideSchool(post, session)) {
        switches.emplace_back("-a");
    }
    return switches;
}

}  // namespace

void CBoardDlg::OpenPost(const Row& row) {
    if (RaiseViewerOrEditor(m_state)) {
        return;
    }
    const auto note =
        m_state.link.AskPath(CommandLine(CommandCode::BbsReceiveNew, Naming(row)), m_state.settings.config.networkPath);
    if (!note) {
        if (m_state.link.IsConnected()) {
            CMessageDlg(this, "確認（かくにん）", "\nその掲示は、たった今、はずされました。\nだから読めません。").Run();
        }
        return;
    }
    const Board board = m_boards->Selected();
    m_opened = {board.name, row.record};
    SelectedBoardPosts().Forget();
    StartViewer(m_state, *note, ViewerSwitches(board, row.record, m_state.session));
}

void CBoardDlg::ShowOpenedPostAsRead() {
    const Board board = m_boards->Selected();
    if (board.name == m_opened->boardName && m_posts->MarkRead(m_opened->record.Get("FILE"))) {
        m_boards->SetCounts(board.postCount, std::max(board.unreadCount - 1, 0));
    }
}

void CBoardDlg::StartReply() {
    desktop::BringToFront(*this);
    if (const auto choice = CReplyTitleDlg(this, m_state, PostTitle(m_opened->record)).Ask()) {
        StartReplyEditor(m_state, ReplyKind::Board, *choice);
    }
}

void CBoardDlg::PostReply() {
    const Path note = m_state.editor.LastNote();
    const auto header = ReadNoteHeader(note);
    if (!header) {
        ShowError(this, Format("%sがオープンできません。", note));
        return;
    }
    if (CPostProgressDlg(this, m_state.link)
            .Send(note, m_opened->boardName, ReplyPostRecord(m_opened->record, header->Title()))) {
        Load();
    }
}

void CBoardDlg::MailReply() {
    const CTagRecord& post = m_opened->record;
    CMailSendDlg(this, m_state.link).Send(m_state.editor.LastNote(), ReplyTo(post, post.Get("FRMX")));
}

void CBoardDlg::OnCommand(const desktop::WindowCommand& command) {
    if (!m_opened) {
        return;
    }
    const PollTimer::Pause pause(m_timer);
    switch (command.id) {
    case desktop::kCommandReply: StartReply(); break;
    case desktop::kCommandNoteSaved:
        ReportNoteEvent(m_state.link, NoteEvent::Created, ReadNoteFacts(m_state.editor.LastNote()));
        break;
    case desktop::kCommandReplyFinished: command.value == kReplyOnBoard ? PostReply() : MailReply(); break;
    case desktop::kCommandViewerClosed:
        RaiseEditorOrScreen(*this, m_state);
        ShowOpenedPostAsRead();
        break;
    case desktop::kCommandAddAuthorToAddressBook: AddAuthorToAddressBook(m_state.link, m_opened->record); break;
    default: break;
    }
}

}  // namespace kuralim::client
