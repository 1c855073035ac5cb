#include "client/shell/notes/leftover_rescue.h"

#include "base/files.h"
#include "base/format.h"
#include "base/places.h"
#include "client/shell/boxes/message_boxes.h"
#include "client/shell/helpers/note_files.h"
#include "desktop/application.h"
#include "desktop/waiting.h"
#include "formats/japanese_text.h"
#include "formats/leftovers.h"
#include "formats/note/reader.h"

namespace kuralim::client {
namespace {

constexpr std::size_t kSeatPosition = 3;

LeftoverNoteInfo ReadLeftoverInfo(const SessionFile& author, const Sjis& title) {
    return {
        .schoolName = author.schoolName,
        .classAndNumber = Format("%s%s番", author.className, ToWideDigits(author.classId.Mid(kSeatPosition).ToInt())),
        .userName = author.userName,
        .title = FitText(title, kMaxTitleBytes, CutMark::Dots),
    };
}

enum class Recovery { NotStarted, Failed, Done };

/// Has the editor put the pages of a working copy together. The screen repaints meanwhile.
Recovery RecoverNote(const Leftover& leftover) {
    const desktop::WaitCursor wait;
    Result<Process> editor = Process::Start(SiblingProgram("KRWRITE.EXE"), {"-R", leftover.NoteFile().Native()});
    if (!editor) {
        return Recovery::NotStarted;
    }
    desktop::WaitUntilReadable(editor->ExitNotifier());
    return editor->Wait() == 0 && IsFile(leftover.NoteFile()) ? Recovery::Done : Recovery::Failed;
}

struct Destination {
    Sjis userId;
    Sjis message;
};

Destination ChooseDestination(const ClientState& state, const SessionFile& author) {
    if (!author.userId.empty() && IsFolder(UserFolder(state.settings.config.noteDataPath, author.userId))) {
        return {author.userId, Format("\n作成者、%sさんのディスクへ保存しました。", author.userName)};
    }
    const Sjis reason = author.userId.empty() ? Sjis("このノートの作成者が特定できません。\n")
                                              : "このノートの作成者のディスクは用意されていません。\n";
    const Sjis guess =
        "たぶん、先生が「名前を変えずに書こう」で修正を加えよと\n"
        "されてうまく保存できなかったものが残っていたのだと思います。\n"
        "とりあえず、%sさんのディスクへ保存しました。";
    return {state.session.userId, reason + Format(guess, state.session.userName)};
}

void StoreLeftoverNote(QWidget* parent, ClientState& state, const Leftover& leftover, const SessionFile& author) {
    const Destination destination = ChooseDestination(state, author);
    const Path folder = UserNoteFolder(state.settings.config.noteDataPath, destination.userId);
    MakeFolder(folder).Ignore();
    if (CopyFileReportAll(leftover.NoteFile(), MakeTempNoteName(folder, state.editor.OpenNote()))) {
        DeleteLeftover(leftover);
        CMessageDlg(parent, "確認", destination.message).Run();
    }
}

void SaveLeftoverNote(QWidget* parent, ClientState& state, const Leftover& leftover) {
    const bool isWorkingCopy = leftover.kind == LeftoverKind::WorkingCopy;
    const Result<NoteHeader> header = ReadNoteHeader(isWorkingCopy ? leftover.HeaderFile() : leftover.NoteFile());
    if (!header) {
        return;
    }
    const SessionFile author = ReadSessionFile(leftover.SessionFile());
    const SessionFile shown = author.userId.empty() ? ReadSessionFile() : author;
    if (!CSaveOrKeepDlg(parent, ReadLeftoverInfo(shown, header->Title())).Ask()) {
        return;
    }
    if (isWorkingCopy) {
        // An editor that could not be started has not failed the working copy: it waits for the next check.
        const Recovery recovery = RecoverNote(leftover);
        if (recovery == Recovery::Failed) {
            CMessageDlg(parent, "確認", "作りかけのノートデータを元に戻す事ができませんでした。").Run();
        }
        if (recovery != Recovery::Done) {
            return;
        }
    }
    StoreLeftoverNote(parent, state, leftover, author);
}

}  // namespace

void RescueLeftovers(QWidget* parent, ClientState& state) {
    const bool editorRuns = state.editor.IsRunning();
    const bool mayRecover = !editorRuns && !state.viewer.IsRunning();
    for (const Leftover& leftover : FindLeftovers(TempFolder())) {
        const bool isEditorsOwn = editorRuns && leftover.folder.SameAs(TempFolder());
        if (leftover.kind == LeftoverKind::WorkingCopy ? mayRecover : !isEditorsOwn) {
            SaveLeftoverNote(parent, state, leftover);
        }
    }
}

}  // namespace kuralim::client
