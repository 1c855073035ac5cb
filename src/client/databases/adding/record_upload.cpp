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
    CNoticeDlg(parent, state.ConfirmCaption(), "このデータベースに\n情報を加えることは禁止しています。", kLongNotice)
        .Run();
}

bool CUploadProgressDlg::UploadRecord(const RecordUploadRequest& request) {
    const auto note = ReadNoteToSend(m_parent, request.note);
    if (!note || !SendCommand(request)) {
        return false;
    }
    ServerLink& link = m_state.link;
    Sjis answer;
    if (const desktop::WaitCursor wait;
        link.NetSendFrame(Terminated(BuildRecord(request, note->Header()))) && link.SendData(note->data)) {
        answer = link.NetRecvFrame().value_or(Sjis());
    }
    if (!answer.StartsWith("30 OK") && !answer.StartsWith("030 OK")) {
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
        const Sjis reply = m_state.link.Ask("360 ADD_RECORD");
        if (IsRefusedForRights(reply)) {
            m_database.TakeEditLock();
            ShowAddingForbidden(m_parent, m_state);
        }
        return reply.StartsWith("030 OK");
    }
    const Sjis reply = m_state.link.Ask(Format("365 dbput2 %d %d", request.replaced->major, request.replaced->minor));
    if (reply.StartsWith("009")) {
        CHintDlg(m_parent, m_state.ConfirmCaption(),
                 "\n今、だれかが、この情報を読んでいます｡\nそのため、入れかえることができません。")
            .Run();
    }
    return reply.StartsWith("030 OK");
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
