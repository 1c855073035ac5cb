#include "client/databases/adding/record_upload.h"

#include "base/format.h"
#include "client/databases/database.h"
#include "client/shell/boxes/message_boxes.h"
#include "client/shell/state/client_state.h"
#include "client/shell/transfer/note_upload.h"
#include "desktop/application.h"
#include "formats/japanese_text.h"

namespace kuralim::client {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kClassNumberDigits = 5;

Sjis SenderEntries(const RecordUploadRequest& request, const NoteHeader& header, const Session& session) {
    if (!request.underNoteAuthor) {
        return TagEntry("FRMB", Format("%1d%02d%02d", session.grade, session.classNumber, session.seat));
    }
    return TagEntry("FRMB", header.Get(NoteField::ClassId).Mid(1, kClassNumberDigits)) +
           TagEntry("FRMN", header.Author());
}

std::vector<UploadStory::Scene> TypingStory(bool isLarge) {
    const auto stroke = isLarge ? 100ms : 200ms;
    return {{stroke, "databases/typist1"},
            {stroke, "databases/typist2"},
            {stroke, "databases/typist1"},
            {stroke, "databases/typist2"},
            {1000ms, "databases/typist_done"}};
}

}  // namespace

void ShowAddingForbidden(QWidget* parent, const ClientState& state) {
    CInfoMessageDlg(parent, state.ConfirmCaption(), "このデータベースに\n情報を加えることは禁止しています。").Run();
}

bool CUploadProgressDlg::UploadRecord(const RecordUploadRequest& request) {
    const auto note = ReadNoteToSend(m_parent, request.note);
    if (!note || !SendCommand(request)) {
        return false;
    }
    ServerLink& link = m_state.link;
    std::optional<Sjis> answer;
    if (const desktop::WaitCursor wait;
        link.NetSendFrame(Terminated(BuildRecord(request, note->Header()))) && link.SendData(note->data)) {
        answer = link.NetRecvFrame();
    }
    // The server answers an added entry with "30 OK 12.0 " and a replaced one with "030 OK 12.0 ".
    if (!ServerReply(answer.value_or(Sjis())).IsOkInAnyDigits()) {
        if (link.IsConnected()) {
            ShowError(m_parent, request.replaced ? Sjis("情報を入れかえるのに失敗しました。")
                                                 : Sjis("情報を加えるのに失敗しました。"));
        }
        return false;
    }
    UploadStory(m_parent, request.replaced ? "情報を入れかえているよ。" : "情報を加えているよ。",
                TypingStory(note->IsLarge()))
        .Play();
    return true;
}

bool CUploadProgressDlg::SendCommand(const RecordUploadRequest& request) {
    if (!request.replaced) {
        const ServerReply reply = m_state.link.Ask(CommandLine(CommandCode::AddRecord));
        // Told only as the server's answer: a teacher may lift the lock before the next try.
        if (IsRefusedForRights(reply)) {
            ShowAddingForbidden(m_parent, m_state);
        }
        return reply.IsOk();
    }
    const ServerReply reply = m_state.link.Ask(
        CommandLine(CommandCode::ReplaceRecord, Format("%d %d", request.replaced->major, request.replaced->minor)));
    if (reply.Code() == kReplyFailed) {
        CHintDlg(m_parent, m_state.ConfirmCaption(),
                 "\n今、だれかが、この情報を読んでいます｡\nそのため、入れかえることができません。")
            .Run();
    }
    return reply.IsOk();
}

Sjis CUploadProgressDlg::BuildRecord(const RecordUploadRequest& request, const NoteHeader& header) const {
    const Sjis title = TagEntry("TITL", header.Title());
    if (request.replaced) {
        return RecordOf(title);
    }
    Sjis entries = SenderEntries(request, header, m_state.session) + TagEntry("MAJR", Sjis::Number(request.parent)) +
                   title + TagEntry("CAT1", request.category);
    for (int number = 0; const Sjis& keyword : request.keywords.Chosen()) {
        entries += TagEntry(Format("KEY%d", ++number), TrimBlanks(keyword));
    }
    if (request.parent == 0 && m_mapPosition.x() >= 0 && m_mapPosition.y() >= 0) {
        entries +=
            TagEntry("MAPX", Sjis::Number(m_mapPosition.x())) + TagEntry("MAPY", Sjis::Number(m_mapPosition.y()));
    }
    return RecordOf(entries);
}

}  // namespace kuralim::client
