#include "editor/core/krwrite_app.h"

#include "desktop/application.h"
#include "desktop/input_method.h"
#include "desktop/mascot_box.h"
#include "desktop/window_names.h"
#include "editor/core/commands/commands.h"
#include "editor/core/session/session_loader.h"

namespace kuralim::editor {
namespace {

bool HasDoubleByteChar(const Sjis& text) {
    return text.Codes().size() != text.size();
}

QString WindowTitleOf(ReplyKind kind) {
    switch (kind) {
    case ReplyKind::Board: return "掲示の返事を書こう";
    case ReplyKind::Database: return "データベースの子情報を書こう";
    case ReplyKind::Mail: return "メールの返事を書こう";
    case ReplyKind::None: break;
    }
    return "rivorar";
}

}  // namespace

bool IsHeld(Qt::KeyboardModifier key) {
    return QGuiApplication::keyboardModifiers().testFlag(key);
}

CKrwriteApp::CKrwriteApp(Environment environment)
    : m_environment(std::move(environment)),
      m_catalog(m_environment.settings.Level),
      m_messages(m_catalog, m_environment.paths.TempFolder),
      m_frame(m_environment),
      m_canvas(m_messages, m_environment.desk),
      m_document(m_environment, m_canvas, m_videos),
      m_view(m_environment, m_document, m_videos, m_canvas.Tools()),
      m_symbols(m_frame, m_environment.desk.AtStart()),
      m_sounds([this] { GoToPage(m_document.GetCurrentPage() + 1); }),
      m_folders(m_environment, m_messages, [this] { return StampedHeader(); }),
      m_launcher(m_messages, m_environment.desk),
      m_finishing(m_environment, m_messages, m_document),
      m_link(m_frame, desktop::kEditorWindowClass) {
    m_messages.SetParent(&m_frame);
    m_frame.setWindowTitle(WindowTitleOf(m_environment.start.replyKind));
    m_frame.SetView(m_view);
    m_frame.confirmClose = [this] { return ConfirmClose(); };
    m_document.SetEvents({.changed = [this] { Refresh(); },
                          .pageLoaded = [this] { PageLoaded(); },
                          .pageFull = [this] { m_view.Refuse([this] { m_messages.Confirm(MessageId::PageFull); }); }});
    m_view.hooks.turnPage = [this](int step) { GoToPage(m_document.GetCurrentPage() + step); };
    m_autoJump.setSingleShot(true);
    m_autoJump.callOnTimeout([this] { OnAutoJumpTimer(); });
    BindCommands(*this);
    AttachPalettes();
}

void CKrwriteApp::AttachPalettes() {
    m_canvas.Attach(m_view,
                    {.mapping =
                         [this] {
                             return paint::ViewMapping{m_view.GetZoom(), {}};
                         },
                     .invalidate = [this](const QRect& area) { m_view.RefreshDrawing(area); },
                     .undoAvailable = [this](bool) { Commands().SetEnabled(Command::Undo, m_document.CanUndo()); },
                     .colorPaletteShown = [this](bool on) { Commands().SetSwitched(Command::ColourPalette, on); },
                     .choosePicture = [this] { return ChooseStamp(*this); }});
    m_symbols.SetSymbols(Commands().Symbols());
    m_symbols.SetTarget(m_view);
    m_symbols.onShown = [this](bool shown) {
        Commands().SetChecked(Command::SymbolPalette, shown);
        m_frame.ReserveBottom(shown ? m_symbols.height() : 0);
    };
}

void CKrwriteApp::ShowPalettes(EditMode mode) {
    if (mode == EditMode::Draw) {
        Tools().ShowToolPalette();
    } else {
        Tools().HideToolPalette();
        m_view.unsetCursor();
    }
    if (mode == EditMode::Write) {
        m_symbols.ShowAgain();
    } else {
        m_symbols.hide();
    }
}

void CKrwriteApp::ShowSymbolsAtStart() {
    const Sjis grades = m_environment.desk.AtStart().editer.kigouStart;
    const Sjis grade = m_environment.identity.Grade();
    if (m_symbols.HasSymbols() && !m_symbols.IsVisible() &&
        (grades.StartsWith("A") || (!grade.empty() && grades.Contains(grade)))) {
        m_symbols.Show(true);
    }
}

CKrwriteApp::~CKrwriteApp() {
    Tools().Destroy();
    if (const auto noteList = desktop::FindWindowByCaption("ノート")) {
        noteList->Post(desktop::kCommandImeState, desktop::IsImeOpen() ? 1 : 0);
    }
}

bool CKrwriteApp::OnStartSession() {
    // A new note has nothing to wait for, and loading that cursor would only make the window come later.
    std::optional<desktop::WaitCursor> waiting;
    if (!m_environment.settings.IsNewNote) {
        waiting.emplace();
    }
    SetStartImeState();
    m_frame.Present();
    m_loading = true;
    const std::optional<LoadedSession> session = SessionLoader(m_environment, m_messages).LoadWithRecovery();
    m_loading = false;
    // After the user chose to end, what the loader still made stays as a leftover: it may hold a continued note.
    if (!session || m_endedWhileLoading) {
        return false;
    }
    m_finishing.SetBorrowed(session->borrowed);
    m_document.Open(session->front);
    if (session->changed) {
        m_document.SetModifiedFlag();
    }
    ShowSymbolsAtStart();
    ChooseStartMode();
    m_view.setFocus();
    return true;
}

void CKrwriteApp::SetStartImeState() {
    if (m_environment.start.startImeOpen) {
        desktop::SetImeOpen(true);
    } else if (m_environment.desk.AtStart().editer.imeAutoControl) {
        desktop::SetImeOpen(HasDoubleByteChar(m_environment.start.title));
    }
}

void CKrwriteApp::ChooseStartMode() {
    const bool isReply = m_environment.start.replyKind != ReplyKind::None;
    if (m_environment.settings.IsNewNote) {
        m_document.Text().History().SuspendWithoutInterval();
        if (!isReply) {
            m_document.SetModifiedFlag();
        }
        if (m_document.GetHeader().Title().empty()) {
            QTimer::singleShot(0, &m_frame, [this] { Commands().Run(Command::NoteTitle); });
        }
    } else if (!isReply && m_environment.desk.AtStart().editer.viewStart) {
        SetMode(EditMode::Read);
        m_viewStart = true;
    }
}

void CKrwriteApp::Suspend() {
    m_messages.Silence();
    if (m_document.IsNoteLoaded()) {
        m_document.SavePageText().Ignore();
        m_document.Close();
    }
}

/// Closed during one of the opening questions: nothing has been done yet, but the user may go on.
bool CKrwriteApp::EndWhileLoading() {
    if (!m_messages.Ask(MessageId::EndWithoutDoingAnything)) {
        return false;
    }
    // The open question then counts as declined, and what an earlier session left stays for the next one. The
    // caller ends the program; quitting every event loop here would also stop those that run after this one.
    Suspend();
    m_endedWhileLoading = true;
    desktop::MascotBox::InterruptAll();
    return true;
}

void CKrwriteApp::Refresh() {
    m_frame.ShowState(m_document);
    m_view.Refresh();
}

void CKrwriteApp::PageLoaded() {
    StopAllMedia(true);
    m_autoJump.stop();
    Refresh();
    if (m_document.GetMode() == EditMode::Read) {
        const PageValues& values = m_document.Values();
        m_sounds.PlayMusic(m_document.Objects().Files().Music(), values.musicRepeat);
        if (values.autoSeconds != 0) {
            m_autoJump.start(std::chrono::seconds(values.autoSeconds));
        }
    }
    QTimer::singleShot(0, &m_frame, [this] { ReportUnplayableVideo(); });
}

void CKrwriteApp::ReportUnplayableVideo() {
    if (m_videos.TakeFailure()) {
        m_messages.Confirm(MessageId::CannotEmbedFile);
    }
}

std::optional<NoteHeader> CKrwriteApp::StampedHeader() const {
    NoteHeader header = m_document.GetHeader();
    header.StampTime(SystemClock().LocalNow());
    return m_document.IsNoteLoaded() ? std::optional(header) : std::nullopt;
}

void CKrwriteApp::OnAutoJumpTimer() {
    const int target = m_document.Values().autoPage;
    GoToPage(target == 0 ? m_document.GetCurrentPage() + 1 : target - 1);
}

void CKrwriteApp::SetMode(EditMode mode) {
    const desktop::WaitCursor waiting;
    if (!LeavePage()) {
        return;
    }
    m_viewStart = m_viewStart && mode == EditMode::Read;
    m_document.SetMode(mode);
    ShowPalettes(mode);
    m_document.ShowPage(m_document.GetCurrentPage());
    m_document.Text().History().SuspendWithoutInterval();
    m_view.setFocus();
}

bool CKrwriteApp::LeavePage() {
    return CheckStored(m_messages, m_document.Store(), m_document.LeavePage());
}

bool CKrwriteApp::GoToPage(int page) {
    if (!m_document.IsNoteLoaded() || page < 0 || page >= m_document.PageCount() || !LeavePage()) {
        return false;
    }
    m_document.ShowPage(page);
    return true;
}

void CKrwriteApp::StopAllMedia(bool withMusic) {
    m_sounds.StopAll(withMusic);
    m_videos.StopAll();
}

void CKrwriteApp::Abandon() {
    m_finishing.Abandon();
    m_frame.close();
}

bool CKrwriteApp::ConfirmClose() {
    StopAllMedia(true);
    if (!m_document.IsNoteLoaded()) {
        return !m_loading || EndWhileLoading();
    }
    if (m_viewStart) {
        return false;
    }
    m_autoJump.stop();
    return m_finishing.FinishWriting(IsHeld(Qt::ControlModifier));
}

}  // namespace kuralim::editor
