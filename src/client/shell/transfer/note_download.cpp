#include "client/shell/transfer/note_download.h"

#include <algorithm>

#include "base/file.h"
#include "base/format.h"
#include "client/shell/boxes/message_boxes.h"
#include "client/shell/helpers/note_files.h"
#include "desktop/application.h"
#include "formats/note/header.h"

namespace kuralim::client {
namespace {

void HideAuthor(Bytes& firstFrame) {
    NoteHeader header(firstFrame);
    header.Set(NoteField::Author, "　　? 　　");
    header.Set(NoteField::ClassId, " ? ? ?");
    std::ranges::copy(Slice(header.View(), 0, firstFrame.size()), firstFrame.begin());
}

}  // namespace

Download DownloadNote(ClientState& state, const CommandLine& command, Author author) {
    const desktop::WaitCursor wait;
    const Path target = MakeTempNoteName(state.currentNoteFolder, state.editor.OpenNote());
    FileReplacement file(target);
    if (!file.State()) {
        return Download::CannotCreate;
    }
    if (!state.link.Accepts(command)) {
        return Download::Refused;
    }
    while (const auto frame = state.link.NetRecvFrame()) {
        Bytes data = ToBytes(frame->View());
        if (author == Author::Hidden && file.Size() == 0) {
            HideAuthor(data);
        }
        // The commit gives the failure; the remaining frames must be read all the same.
        file.Write(data).Ignore();
    }
    return state.link.IsConnected() && file.CommitAsNew(target) ? Download::Done : Download::Incomplete;
}

bool ConfirmCopy(QWidget* parent, const ClientState& state, const Sjis& title) {
    const Sjis folder = state.NoteSubfolder();
    const Sjis question = folder.empty()
                              ? Format("『%s』\nのコピーをディスクに作ります。\nいいよね？", title)
                              : Format("『%s』\nのコピーをディスク「%s」に\n作ります。いいよね？", title, folder);
    return CAskDlg(parent, state.ConfirmCaption(), question).Ask();
}

void ReportCopy(QWidget* parent, const ClientState& state, const Sjis& title, Download result) {
    switch (result) {
    case Download::Done:
        CNoticeDlg(parent, state.ConfirmCaption(), Format("『%s』\nをディスクにコピーしました。", title)).Run();
        break;
    case Download::CannotCreate: ShowError(parent, "ファイルがオープンできません。"); break;
    case Download::Incomplete: ShowError(parent, "ファイルに書き込めません。"); break;
    case Download::Refused: break;
    }
}

}  // namespace kuralim::client
