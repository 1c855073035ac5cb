#include "editor/core/session/finishing.h"

#include <QScopedValueRollback>

#include "base/files.h"
#include "desktop/input_method.h"
#include "desktop/window_link.h"
#include "desktop/window_names.h"
#include "editor/core/session/note_saver.h"
#include "editor/messages/message_dialogs.h"

namespace kuralim::editor {
namespace {

/// The client's screen that started the editor.
std::optional<desktop::RemoteWindow> FindClientScreen(ReplyKind kind) {
    switch (kind) {
    case ReplyKind::Board: return desktop::FindWindowByCaption("電子掲示板");
    case ReplyKind::Database: return desktop::FindWindowByCaptionPrefix("データベース名：");
    case ReplyKind::Mail: return desktop::FindWindowByCaption("電子メール");
    case ReplyKind::None: break;
    }
    return desktop::FindWindowByCaption("ノート");
}

MessageId EmptyReplyMessage(ReplyKind kind) {
    switch (kind) {
    case ReplyKind::Mail: return MessageId::EmptyMailReply;
    case ReplyKind::Board: return MessageId::EmptyBoardReply;
    default: return MessageId::EmptyChildInformation;
    }
}

}  // namespace

bool CheckStored(const Messages& messages, const PageFiles& store, Status stored) {
    if (!stored) {
        messages.ReportFileError(store.Folder(), stored);
        messages.CallTeacher(messages.Text(MessageId::TempFolderFull, store.Folder()));
    }
    return stored.Ok();
}

std::optional<int> FirstPageCutAtItsEdge(const PageFiles& store, int pageCount) {
    for (int page = 0; page < pageCount; ++page) {
        const Result<PageFile> file = store.LoadPageText(page);
        if (!file || !file->visibleCells) {
            continue;
        }
        const Cells& cells = file->text.cells;
        const auto past = cells.begin() + static_cast<std::ptrdiff_t>(std::min(*file->visibleCells, cells.size()));
        if (std::any_of(past, cells.end(), [](const CellRecord& cell) {
                return cell.kind != CellKind::RowEnd && cell.kind != CellKind::Empty;
            })) {
            return page + 1;
        }
    }
    return std::nullopt;
}

bool Finishing::FinishWriting(bool ctrlHeld) {
    if (m_busy) {
        return false;
    }
    const QScopedValueRollback busy(m_busy, true);
    if (ctrlHeld) {
        return Discard();
    }
    m_document.Drawing().EndFloatingTool();
    if (!m_document.IsModified()) {
        return FinishUnchanged();
    }
    switch (const FinishChoice choice = AskHowToFinish()) {
    case FinishChoice::KeepWriting: return false;
    case FinishChoice::Discard: return Discard();
    default: return Save(choice);
    }
}

bool Finishing::FinishUnchanged() {
    const ReplyKind kind = m_environment.start.replyKind;
    if (kind != ReplyKind::None) {
        CNothingWrittenDlg(m_messages, m_messages.Text(EmptyReplyMessage(kind))).Run();
    } else if (CYesNoDlg(m_messages, m_messages.Text(MessageId::FinishWriting), CYesNoDlg::Hint::NothingWritten)
                   .Ask() == YesNo::No) {
        return false;
    }
    CleanUp(false);
    return true;
}

FinishChoice Finishing::AskHowToFinish() const {
    if (m_environment.start.replyKind != ReplyKind::None) {
        return CFinishWritingDlg(m_messages, m_environment.start.replyKind).Ask();
    }
    switch (CYesNoDlg(m_messages, m_messages.Text(MessageId::FinishWriting), CYesNoDlg::Hint::CtrlDiscards).Ask()) {
    case YesNo::Yes: return FinishChoice::SaveOnly;
    case YesNo::YesWithCtrl: return FinishChoice::Discard;
    case YesNo::No: break;
    }
    return FinishChoice::KeepWriting;
}

bool Finishing::Discard() {
    Sjis question = "ディスクに書かずに終わります。本当にいいの？";
    if (m_environment.start.replyKind != ReplyKind::None) {
        question = m_messages.Text(MessageId::EndWithoutDoingAnything);
    } else if (m_environment.desk.AtStart().config.menuDispChange) {
        question = m_messages.Text(MessageId::EndWithoutSaving);
    }
    if (CYesNoDlg(m_messages, question).Ask() == YesNo::No) {
        return false;
    }
    CleanUp(false);
    return true;
}

bool Finishing::Save(FinishChoice choice) {
    if (!CheckStored(m_messages, m_document.Store(), m_document.SavePageText())) {
        return false;
    }
    // A note holds what its pages show. Text that an edit left below a page's edge would go without a word.
    if (const std::optional<int> page = FirstPageCutAtItsEdge(m_document.Store(), m_document.PageCount());
        page && CYesNoDlg(m_messages, m_messages.Text(MessageId::TextPastPageEdge, *page)).Ask() == YesNo::No) {
        return false;
    }
    const SaveResult result =
        NoteSaver(m_environment, m_messages, m_document.Store()).SaveWithRetry(m_document.FrontMatter());
    if (result == SaveResult::Failed) {
        return false;
    }
    if (result == SaveResult::KeptHere) {
        const CEditorPaths& paths = m_environment.paths;
        CopyFile(paths.SessionFile(), Leftover{LeftoverKind::UnsavedNote, paths.TempFolder}.SessionFile()).Ignore();
        CleanUp(true);
        return true;
    }
    if (m_borrowed) {
        DeleteLeftover(*m_borrowed);
    }
    CleanUp(false);
    TellClient(choice);
    return true;
}

void Finishing::TellClient(FinishChoice choice) const {
    const std::optional<desktop::RemoteWindow> screen = FindClientScreen(m_environment.start.replyKind);
    if (!screen) {
        return;
    }
    screen->Post(desktop::kCommandNoteSaved, desktop::IsImeOpen() ? 1 : 0);
    if (choice != FinishChoice::SaveOnly) {
        screen->Post(desktop::kCommandReplyFinished, choice == FinishChoice::SendThanks ? 1 : 0);
    }
}

void Finishing::CleanUp(bool keepUnsavedNote) {
    if (m_messages.IsSilenced()) {
        return;
    }
    m_document.Close();
    m_document.Store().DeleteSessionTempFiles(keepUnsavedNote);
}

}  // namespace kuralim::editor
