#include "client/shell/notes/floppy_screen.h"

#include "base/files.h"
#include "client/shell/notes/note_boxes.h"
#include "desktop/drives.h"
#include "formats/client_files.h"

namespace kuralim::client {
namespace {

constexpr int kNarrowestScreenWithDates = 1024;
constexpr char kFloppyFull[] =
    "\n　　　フロッピーがいっぱいでコピーできません。\n　　　いらないノートを消すか、別のフロッピーを\n"
    "　　　使うようにしてください。";

char FloppyDrive(const DeskSettings& settings) {
    const Sjis& drive = settings.config.floppyDisk.empty() ? settings.config.noteDisk : settings.config.floppyDisk;
    return drive.empty() ? 'A' : drive[0];
}

/// The session file without what holds only on this PC and for this login.
Status WriteIdentity(const Path& target) {
    if (desktop::StateOfDrive(target.Drive()) != desktop::DriveState::Ready || !IsFile(SessionFilePath())) {
        return Status::Error(EACCES);
    }
    IniText identity = *Profile(SessionFilePath()).Read();
    for (const SettingKey key : {kSessionMail, kSessionBoards, kSessionDatabases, kSessionSizeMode, kSessionNote}) {
        identity.Remove(Sjis::FromBytes(key.section), Sjis::FromBytes(key.key));
    }
    return ReplaceFile(target, identity.Text());
}

}  // namespace

CFloppyDlg::CFloppyDlg(QWidget* parent, ClientState& state)
    : TwoListScreen(parent, state, "フロッピー", "common/disk"), m_drive(FloppyDrive(state.settings)) {
    m_right.SetTop(desktop::DriveRoot(m_drive));
    SetGuide("クラリムで作ったノートをフロッピーにコピーしよう。\nフロッピーの中のノートをクラリムにコピーしよう。");
    SetCarryButtons(">>コピー>>", "<<コピー<<");
    AddRowCommand(m_right, "消そう", "common/trash", [this] { OnDelete(m_right); });
}

Path CFloppyDlg::FirstRightFolder() const {
    return desktop::DriveRoot(m_drive);
}

Sjis CFloppyDlg::DriveName() const {
    return desktop::DriveRoot(m_drive).Text().Before("\\");
}

FolderPane::Look CFloppyDlg::LookOf(const FolderPane& pane, int screenWidth) const {
    return {
        .titleHeading = &pane == &m_left ? Sjis("ディスク\n題名") : "フロッピー\n題名",
        .details = screenWidth >= kNarrowestScreenWithDates ? FolderPane::Details::Date : FolderPane::Details::None};
}

bool CFloppyDlg::MayList(const FolderPane& pane) {
    const Sjis noDisk =
        Format("ドライブ%sにディスクがありません。\nディスクを%sに入れてください。", DriveName(), DriveName());
    while (&pane == &m_right && !desktop::IsDriveReady(m_drive)) {
        if (!CReadAgainDlg(isVisible() ? this : parentWidget(), "確認(かくにん)", noDisk).Ask()) {
            return false;
        }
    }
    return true;
}

void CFloppyDlg::Carry(FolderPane& from, FolderPane& to) {
    const bool toFloppy = &to == &m_right;
    const std::vector<Path> notes = NotesToCarry(from, CopyHints());
    if (notes.empty() || (toFloppy && !CopyLoginDat())) {
        return;
    }
    const std::vector<Sjis> taken = to.Titles();
    const CopyTarget target = toFloppy ? CopyTarget::Floppy : CopyTarget::NoteFolder;
    CarryNotes(notes, to, CopyFileWithMessage, toFloppy ? Sjis(kFloppyFull) : kNoteFolderFull,
               [&](const Sjis& title) { return MakeUniqueTitle(title, taken, target); });
}

bool CFloppyDlg::CopyLoginDat() {
    const Path target = SessionFileIn(desktop::DriveRoot(m_drive));
    if (const Sjis owner = ReadSessionFile(target).userId; !m_state.session.userId.StartsWith(owner)) {
        Hint(Format("\n『%s』に他の人のフロッピーが入っています。\n自分のフロッピーを入れよう。", DriveName()));
        return false;
    }
    const Status written = WriteIdentity(target);
    if (written.IsDiskFull()) {
        Tell(kFloppyFull);
    } else if (!written) {
        Hint(Format("\n\nドライブ『%s』に書き込むことができません。", target));
    }
    return written.Ok();
}

}  // namespace kuralim::client
