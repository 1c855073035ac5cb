#include "client/boards/board/posting.h"

#include "base/format.h"
#include "client/shell/transfer/note_upload.h"
#include "desktop/mascot_box.h"

namespace kuralim::client {

Sjis NewPostRecord(const Sjis& title) {
    return RecordOf(TagEntry("TITL", title));
}

Sjis ReplyPostRecord(const CTagRecord& post, const Sjis& title) {
    Sjis entries;
    if (!post.Get("FRMX").empty()) {
        entries = TagEntry("TOXI", post.Get(post.Get("RPYX").empty() ? "FRMX" : "RPYX")) +
                  OptionalTagEntry("ENV", post.Get("ENV"));
    }
    return RecordOf(entries + OptionalTagEntry("IRPY", post.Get("MSGI")) + TagEntry("TITL", title));
}

bool CPostProgressDlg::Send(const Path& note, const Sjis& boardName, const Sjis& record) {
    const auto contents = ReadNoteToSend(m_parent, note);
    if (!contents) {
        return false;
    }
    if (record.size() >= kMaxFramePayload || !m_link.Accepts(CommandLine(CommandCode::BbsSend, boardName))) {
        desktop::ShowMessage(m_parent, "確認", "掲示するのに失敗しました。");
        return false;
    }
    if (!m_link.NetSendFrame(Terminated(record)) || !SendUnansweredNote(m_link, *contents)) {
        return false;
    }
    UploadStory(m_parent, "掲示します。",
                UploadStory::Delivery("boards/walker", "boards/notice_board", contents->IsLarge()))
        .Play();
    return true;
}

}  // namespace kuralim::client
