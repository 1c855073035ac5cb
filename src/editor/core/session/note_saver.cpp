#include "editor/core/session/note_saver.h"

#include <QString>

#include "base/files.h"
#include "desktop/application.h"
#include "editor/core/session/finish_dialogs.h"
#include "editor/core/store/note_export.h"
#include "formats/leftovers.h"
#include "formats/note/reader.h"
#include "paint/palettes/color_table.h"
#include "pictures/qt_text.h"

namespace kuralim::editor {
namespace {

constexpr std::chrono::seconds kSavedNoticeTime(5);
/// The header's bytes behind the magic and version and before the title name the author and the time.
constexpr std::size_t kAuthorshipBegin = 8;
constexpr std::size_t kAuthorshipEnd = 176;
constexpr std::size_t kReservedSize = 8;

NoteHeader WithBytes(const NoteHeader& header, std::size_t offset, ByteView bytes) {
    Bytes changed = ToBytes(header.View());
    std::ranges::copy(bytes, changed.begin() + offset);
    return NoteHeader(changed);
}

void StampTime(NoteHeader& header) {
    header = WithBytes(header, kAuthorshipBegin, Bytes(kReservedSize));
    header.StampTime(SystemClock().LocalNow());
}

}  // namespace

Path NoteSaver::TempNote() const {
    return Leftover{LeftoverKind::UnsavedNote, m_store.Folder()}.NoteFile();
}

SaveResult NoteSaver::SaveWithRetry(NoteFrontMatter front) const {
    const desktop::WaitCursor waiting;
    Bytes prefix;
    if (m_environment.settings.UserChangeFlag && Exists(m_environment.paths.NotePath)) {
        if (!KeepAuthor(front.header, prefix)) {
            return SaveResult::Failed;
        }
    } else {
        m_environment.identity.Sign(front.header);
        StampTime(front.header);
    }
    return WriteTempNote(prefix, front, PageEdges::Cut) ? Deliver() : SaveResult::Failed;
}

SaveResult NoteSaver::RecoverFromTemp() const {
    const desktop::WaitCursor waiting;
    Result<NoteFrontMatter> front = m_store.ReadHeaderTemp();
    if (!front) {
        return SaveResult::Failed;
    }
    StampTime(front->header);
    ReplaceLostPages(front->header.PageCount());
    if (!WriteTempNote({}, *front, PageEdges::Kept)) {
        return SaveResult::Failed;
    }
    return m_environment.start.hiddenStart ? SaveResult::Saved : Deliver();
}

void NoteSaver::ReplaceLostPages(int pageCount) const {
    std::optional<int> firstLost;
    for (int page = 0; page < pageCount; ++page) {
        const Status read = m_store.LoadPageText(page).Error();
        if ((read.IsNotFound() || read.IsDamaged()) && m_store.SavePageText(page, {})) {
            firstLost = firstLost.value_or(page);
        }
    }
    if (firstLost) {
        m_messages.Confirm(m_messages.Text(MessageId::PageFileMissing, *firstLost + 1));
    }
}

bool NoteSaver::KeepAuthor(NoteHeader& header, Bytes& prefix) const {
    const NoteReader stored(m_environment.paths.NotePath);
    if (!stored.IsOpen()) {
        m_messages.CallTeacher(stored.SystemError().Ok() ? m_messages.Text(MessageId::NotANote)
                                                         : Sjis::FromUtf8(stored.SystemError().Message()));
        return false;
    }
    prefix = stored.Prefix();
    header = WithBytes(header, kAuthorshipBegin,
                       stored.Header().View().subspan(kAuthorshipBegin, kAuthorshipEnd - kAuthorshipBegin));
    return true;
}

bool NoteSaver::WriteTempNote(ByteView prefix, const NoteFrontMatter& front, PageEdges edges) const {
    const int pageCount = front.header.PageCount();
    if (pageCount == 0) {
        m_messages.CallTeacher(m_messages.Text(MessageId::NoPageInformation));
        return false;
    }
    const CEditorSettings& settings = m_environment.settings;
    // The palette as this PC last drew with it; a note saved from what an earlier run left has no other.
    paint::CColorTable colors;
    colors.LoadFromIni(Profile(m_environment.paths.OwnIniPath()));
    const PictureCompression compression{m_environment.desk.AtStart().editer.imageCompression,
                                         settings.ColorCompression, colors.All()};
    const ExportResult result = WriteNoteFile(m_store, prefix, front, compression, TempNote(), edges);
    if (result.fault == ExportResult::Fault::None) {
        return true;
    }
    m_messages.ReportFileError(TempNote(), result.reason);
    if (result.fault == ExportResult::Fault::PageMissing) {
        m_messages.Confirm(m_messages.Text(MessageId::PageFileMissing, result.page));
    } else if (result.fault == ExportResult::Fault::PageFailed) {
        m_messages.Confirm(m_messages.Text(MessageId::PartlyWritten, TempNote(), result.page - 1, pageCount));
    } else {
        m_messages.CallTeacher(m_messages.Text(MessageId::TempFolderFull, TempNote()));
    }
    return false;
}

SaveResult NoteSaver::Deliver() const {
    if (!CopyWithRetry()) {
        m_messages.CallTeacher(m_messages.Text(MessageId::KeptOnThisComputer));
        return SaveResult::KeptHere;
    }
    return SaveResult::Saved;
}

bool NoteSaver::CopyWithRetry() const {
    // The copy is made beside the note and renamed over it, so the old note stays whole until the new one is.
    const auto copy = [this] {
        const Status copied = CopyFile(TempNote(), m_environment.paths.NotePath);
        if (copied) {
            SyncFolder(m_environment.paths.NoteFolder).Ignore();  // Not every share can.
            RemoveFile(TempNote()).Ignore();
        } else {
            m_messages.ReportFileError(m_environment.paths.NotePath, copied);
        }
        return copied.Ok();
    };
    if (copy()) {
        return true;
    }
    const DeskSettings::Editer& plan = m_environment.desk.Now().editer;
    return CSaveRetryDlg(m_messages.Parent()).Retry(plan.retryTime, plan.retryWait, kSavedNoticeTime, copy);
}

}  // namespace kuralim::editor
