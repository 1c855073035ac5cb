#include "desktop/hints.h"

#include "desktop/mascot_box.h"
#include "pictures/qt_text.h"

namespace kuralim::desktop {

void ExplainDragging(MascotBox& box) {
    box.SetDetail(
        {},
        "※ドラッグとは、マウスをはん囲のはじまりへもって\n    いき、左ボタンをおしながら、はん囲の終わりまで\n"
        "  　動かすことです。\n　終わりまで動かしたら、左ボタンをはなします。");
}

void PointAtSelectionTool(MascotBox& box) {
    box.SetPicture("editor/select");
    box.SetHeading("道具パレットで □ をえらぼう。そして、");
}

Sjis LastFileError(const Profile& handOverFile) {
    constexpr std::size_t kMaxBytes = 255;
    return handOverFile.Get("EDIT", "FileErr", "情報がありません").Left(kMaxBytes);
}

void ShowAdminDetail(QWidget* parent, const Sjis& detail) {
    ShowMessage(parent, "このメッセージは、システム管理者用です。", ToQt(detail));
}

}  // namespace kuralim::desktop
