#include "roster/ui/note_disk_maker.h"

#include "base/files.h"
#include "base/format.h"
#include "formats/desk_settings.h"
#include "pictures/qt_text.h"
#include "roster/core/files/note_disk.h"
#include "roster/ui/boxes.h"
#include "roster/ui/entry_dialogs.h"

namespace kuralim::roster {

void NoteDiskMaker::MakeNoteDisk(int firstSeat) {
    if (m_roster.IsModified()) {
        return ShowNotice(
            m_parent,
            "\n名簿が変更されてます。\n一度、「終了」ボタンで保存してから、\nノートディスクを作成してください。");
    }
    for (int seat = firstSeat; seat <= kSeats; ++seat) {
        if (!m_roster.At(seat).name.empty() && !OfferDisk(seat)) {
            return;
        }
    }
}

bool NoteDiskMaker::OfferDisk(int seat) {
    const Seat& pupil = m_roster.At(seat);
    const bool needsPassword = pupil.password.empty() && !m_roster.IsTeacherClass();
    if (!AskDrive() || (needsPassword && !AskDefaultPassword(seat))) {
        return false;
    }
    const Answer answer =
        AskYesNoCancel(m_parent, ToQt(Format("%s%d番%sさんの\nノートディスクを作成します。よろしいですか？",
                                             m_roster.ClassName(), seat, pupil.name)));
    if (answer != Answer::Yes) {
        return answer == Answer::No;
    }
    if (Exists(NoteDiskFile(m_workplace.noteDiskDrive)) &&
        !desktop::AskQuestion(m_parent, "確認", "ノートディスクが既に存在しています。\n上書きしてもよろしいですか？")) {
        return false;
    }
    if (!WriteNoteDisk(m_workplace.school, m_roster, seat, m_workplace.noteDiskDrive)) {
        ShowNotice(m_parent, "ノートディスクを作成できませんでした。");
        return false;
    }
    if (!needsPassword) {
        return true;
    }
    const Status written = m_roster.GivePassword(seat, m_defaultPassword);
    if (!written) {
        return ReportWrite(m_parent, written);
    }
    m_given(seat);
    return true;
}

bool NoteDiskMaker::AskDrive() {
    if (m_workplace.noteDiskDrive == 0) {
        const Sjis noteDisk = DeskSettings::Read().config.noteDisk;
        const Sjis proposed = noteDisk.empty() ? Sjis("A") : noteDisk;
        m_workplace.noteDiskDrive = CNoteDiskDriveDlg(m_parent, proposed).Ask().value_or(Sjis())[0];
    }
    return m_workplace.noteDiskDrive != 0;
}

bool NoteDiskMaker::AskDefaultPassword(int seat) {
    if (m_defaultPassword.empty()) {
        const Sjis message = Format(
            " %d番%sさんは、パスワードがありません。\n\n"
            "ノートディスクを作成するには、\n"
            "パスワードが設定されている必要があります。\n"
            "以降、パスワードがない生徒には、\n"
            "次のパスワードを設定します。\n\n"
            "パスワードを入力してください。",
            seat, m_roster.At(seat).name);
        m_defaultPassword = CPasswordDlg(m_parent, ToQt(message)).Ask().value_or(Sjis());
    }
    return !m_defaultPassword.empty();
}

}  // namespace kuralim::roster
