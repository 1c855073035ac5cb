#include "editor/core/session/session_loader.h"

#include <algorithm>

#include "base/files.h"
#include "editor/core/session/load_errors.h"
#include "editor/core/session/note_saver.h"
#include "editor/messages/message_dialogs.h"

namespace kuralim::editor {

SessionLoader::SessionLoader(const Environment& environment, const Messages& messages)
    : m_environment(environment), m_messages(messages), m_store(environment.paths.TempFolder) {}

std::optional<LoadedSession> SessionLoader::LoadWithRecovery() {
    const CEditorPaths& paths = m_environment.paths;
    if (!m_environment.settings.IsNewNote && !Exists(paths.NotePath)) {
        m_messages.CallTeacher(m_messages.Text(MessageId::NoteNotAccessible));
        return std::nullopt;
    }
    if (const Status moved = SetLeftoverAside(paths.TempFolder); !moved) {
        ShowLoadError(m_messages, Reported(paths.TempFolder, {LoadError::TempFile, moved}));
        return std::nullopt;
    }
    m_store.DeleteSessionTempFiles(false);

    std::optional<LoadResult> result = ReadSource();
    const bool damaged = result && result->IsDamaged();
    if (result && !damaged) {
        ShowLoadError(m_messages, *result);
    }
    if (!result || !(damaged ? AskToKeepWholePages(m_messages, result->error) : result->error == LoadError::None)) {
        m_store.DeleteSessionTempFiles(false);
        return std::nullopt;
    }

    // The header file comes last: with it, the store counts as a leftover should the editor end abnormally.
    const Leftover own{LeftoverKind::WorkingCopy, paths.TempFolder};
    CopyFile(paths.SessionFile(), own.SessionFile()).Ignore();
    if (const Status written = m_store.WriteHeaderTemp(result->front); !written) {
        ShowLoadError(m_messages, Reported(own.HeaderFile(), {LoadError::TempFile, written}));
        m_store.DeleteSessionTempFiles(false);
        return std::nullopt;
    }
    LoadedSession session{result->front, damaged || m_continued, m_continued};
    if (m_continued && IsOwn(*m_continued) && MoveFile(m_continued->NoteFile(), own.NoteFile())) {
        DeleteLeftover(*m_continued);
        session.borrowed.reset();
    }
    return session;
}

std::optional<LoadResult> SessionLoader::ReadSource() {
    if (m_environment.start.replySource != ReplySource::None) {
        const Profile handOver(m_messages.HandOverFile());
        if (m_environment.start.replySource == ReplySource::Original && handOver.GetInt("Re", "Seek") == 0) {
            return std::nullopt;
        }
        return ReadReplySource(handOver.Get("Re", "File"));
    }
    if (Exists(m_environment.paths.NotePath)) {
        return ReadOwnNote();
    }
    if (const std::optional<Leftover> leftover = ChooseLeftover()) {
        if (CYesNoDlg(m_messages, m_messages.Text(MessageId::ContinueLeftover)).Ask() == YesNo::No) {
            if (m_messages.IsSilenced()) {
                return std::nullopt;
            }
            if (IsOwn(*leftover)) {
                DeleteLeftover(*leftover);
            }
        } else if (std::optional<LoadResult> continued = ContinueLeftover(*leftover)) {
            return continued;
        }
    }
    return StartNewNote();
}

LoadResult SessionLoader::ReadReplySource(const Path& source) {
    const auto read = m_environment.start.replySource == ReplySource::Quote ? ReadNoteAsQuote : ReadNoteFile;
    LoadResult result = Reported(source, read(source, m_store, {m_environment.fonts}));
    // Should the reply be rescued after a crash, it must not bear the name of the one it answers.
    m_environment.identity.Sign(result.front.header);
    if (!m_environment.start.title.empty()) {
        result.front.header.Set(NoteField::Title, m_environment.start.title);
    }
    return result;
}

LoadResult SessionLoader::ReadOwnNote() {
    const Path& note = m_environment.paths.NotePath;
    if (const Status access = CheckWritable(note); access.IsDenied()) {
        return {LoadError::ReadOnly, access};
    }
    LoadResult result = Reported(note, ReadNoteFile(note, m_store, {m_environment.fonts}));
    if (result.error == LoadError::CannotOpen && result.reason.IsDenied()) {
        result.error = LoadError::ReadOnly;
    }
    return result;
}

LoadResult SessionLoader::StartNewNote() {
    return {.front = {m_environment.GetHeaderTemplate(), m_environment.fonts}};
}

std::optional<LoadResult> SessionLoader::ContinueLeftover(const Leftover& leftover) {
    if (leftover.kind == LeftoverKind::WorkingCopy) {
        switch (NoteSaver(m_environment, m_messages, PageFiles(leftover.folder)).RecoverFromTemp()) {
        case SaveResult::Saved: DeleteLeftover(leftover); return ReadOwnNote();
        case SaveResult::Failed: return std::nullopt;
        case SaveResult::KeptHere: break;
        }
    }
    m_continued = leftover;
    return Reported(leftover.NoteFile(), ReadNoteFile(leftover.NoteFile(), m_store, {m_environment.fonts}));
}

std::optional<Leftover> SessionLoader::ChooseLeftover() const {
    // Someone else's note, which only they or a teacher can put away, must not hide the user's own.
    const std::vector<Leftover> leftovers = FindLeftovers(m_environment.paths.TempFolder);
    const auto own = std::ranges::find_if(leftovers, [this](const Leftover& leftover) { return IsOwn(leftover); });
    if (leftovers.empty()) {
        return std::nullopt;
    }
    return own != leftovers.end() ? *own : leftovers.front();
}

bool SessionLoader::IsOwn(const Leftover& leftover) const {
    return ReadSessionFile(leftover.SessionFile()).userId == m_environment.identity.userId;
}

LoadResult SessionLoader::Reported(const Path& file, LoadResult result) const {
    if (result.error != LoadError::None) {
        m_messages.ReportFileError(file, result.reason);
    }
    return result;
}

bool RecoverWorkingCopy(const Environment& environment, const Messages& messages) {
    const std::vector<Leftover> leftovers = FindLeftovers(environment.paths.TempFolder);
    const Path& named = environment.start.notePath;
    const auto wanted = std::ranges::find_if(leftovers, [&](const Leftover& leftover) {
        return leftover.kind == LeftoverKind::WorkingCopy &&
               (named.empty() || IsSameFile(named.Parent(), leftover.folder));
    });
    if (wanted == leftovers.end()) {
        return false;
    }
    const PageFiles store(wanted->folder);
    if (NoteSaver(environment, messages, store).RecoverFromTemp() != SaveResult::Saved) {
        return false;
    }
    store.DeleteSessionTempFiles(true);
    return true;
}

}  // namespace kuralim::editor
