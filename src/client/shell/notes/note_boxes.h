#pragma once

#include "base/format.h"
#include "client/shell/boxes/message_boxes.h"
#include "client/shell/notes/note_titles.h"
#include "client/shell/state/client_state.h"
#include "pictures/qt_text.h"

// What the note list and the two-list screens say alike.
namespace kuralim::client {

inline constexpr char kNoteFolderFull[] = "\nコピー先のディスク容量が足りませんので、\nコピーできませんでした。";

inline void ShowCannotDelete(QWidget* parent, const Path& note) {
    desktop::ShowMessage(parent, "確認", ToQt(Format("選択したファイル'%s'は削除できませんでした。", note)));
}

inline void RetitleWithMessage(const ClientState& state, const Path& copy, const Retitle& retitle) {
    if (!RetitleNote(copy, retitle)) {
        ShowCannotRead(copy, state.ConfirmCaption());
    }
}

}  // namespace kuralim::client
