#include "desktop/application.h"
#include "desktop/clipboard.h"
#include "desktop/window_names.h"
#include "devices/video_stills.h"
#include "viewer/client_link.h"
#include "viewer/dialogs/jump_dialogs.h"
#include "viewer/dialogs/message_boxes.h"
#include "viewer/printing.h"
#include "viewer/view/view.h"

namespace kuralim::viewer {

bool CKrbrowsView::IsEnabled(Command command) const {
    switch (command) {
    case Command::Author: return m_note.IsOpen() && m_document.arguments.showsAuthor;
    case Command::Print:
    case Command::Reply: return m_note.IsOpen();
    case Command::Copy: return m_note.IsOpen() && !m_copied;
    case Command::Jump: return m_note.PageCount() >= 2;
    case Command::PreviousPage: return m_backAllowed && m_note.HasPage(m_currentPage - 1);
    case Command::NextPage: return m_nextAllowed && m_note.HasPage(m_currentPage + 1);
    default: return true;
    }
}

void CKrbrowsView::Execute(Command command) {
    if (command == Command::NextPage && m_hasStartPage && IsLastPage()) {
        m_keepJumpLog = true;
    }
    if (!IsEnabled(command)) {
        return;
    }
    switch (command) {
    case Command::Author: ShowAuthor(); break;
    case Command::Print:
        if (!StartPrinting(this, m_document, m_note, m_currentPage)) {
            m_host.End();
        }
        break;
    case Command::Copy: OnCopyPage(); break;
    case Command::Reply: Reply(); break;
    case Command::Jump: AskForPage(); break;
    case Command::PreviousPage: TurnTo(m_currentPage - 1); break;
    case Command::NextPage: TurnTo(m_currentPage + 1); break;
    case Command::End: m_host.End(); break;
    case Command::HistoryBack: StepHistory(CJumpLog::Direction::Back); break;
    case Command::HistoryForward: StepHistory(CJumpLog::Direction::Forward); break;
    }
}

void CKrbrowsView::GoOn() {
    Execute(IsLastPage() ? Command::End : Command::NextPage);
}

void CKrbrowsView::ShowAuthor() {
    const bool wasTiming = m_turnTimer.isActive();
    m_turnTimer.stop();
    CAuthorInfoDlg dialog(this, m_note.Header(), m_document.arguments.kind, m_addressBookOffer);
    m_pageStaysLive = &dialog;
    dialog.exec();
    m_pageStaysLive = nullptr;
    m_addressBookOffer = dialog.Offer();
    if (wasTiming) {
        m_turnTimer.start();
    }
}

void CKrbrowsView::OnCopyPage() {
    const desktop::WaitCursor waiting;
    desktop::VideoStills stills(desktop::VideoStills::Unsized::OwnSize);
    page::RenderOptions options = RenderOptions();
    options.videos = &stills;
    const CNoteFile::LoadedPage loaded = m_note.ReadPage(m_currentPage);
    const page::RenderedPage copy = m_renderer.Render(loaded.page, options);
    const LoadError error = loaded.error != LoadError::None ? loaded.error : LoadErrorOf(copy.fault);
    if (error != LoadError::None) {
        ShowLoadError(this, m_document.messages, error);
    }
    desktop::PutOnClipboard({copy.text, copy.image, {}});
    m_copied = true;
    m_host.OnViewChanged();
}

void CKrbrowsView::Reply() {
    // Otherwise the editor would quote whatever note was answered before.
    if (!WriteReplyHandOver(m_note, m_currentPage)) {
        ShowLoadError(this, m_document.messages, LoadError::NoRoomForTemporaryFile);
        return;
    }
    LeavePage();
    if (const auto screen = FindClientScreen(m_document.arguments.kind)) {
        window()->showMinimized();
        screen->Send(desktop::kCommandReply);
    }
    m_host.End();
}

void CKrbrowsView::AskForPage() {
    const ViewerSettings& settings = m_document.settings;
    const bool canStepBack = m_jumpLog.GetPoint() > 0;
    std::unique_ptr<JumpDialog> dialog;
    if (settings.pageThumbnailDsp) {
        // Three rows of pictures need a window of 800 x 600; the whole of a smaller screen holds only two.
        constexpr QSize kRoomForLarge(800, 600);
        const QSize whole = window()->size();
        const bool large =
            settings.sizeMode == SizeMode::Medium ||
            (m_fitToWindow && whole.width() >= kRoomForLarge.width() && whole.height() >= kRoomForLarge.height());
        dialog = std::make_unique<CJumpListDlg>(this, Thumbnails(), m_currentPage, large, canStepBack);
    } else {
        dialog =
            std::make_unique<CPageJumpDlg>(this, m_document.messages, m_currentPage, m_note.PageCount(), canStepBack);
    }
    // The reader looks at the page while choosing its number, so its pictures go on moving there.
    m_pageStaysLive = settings.pageThumbnailDsp ? nullptr : dialog.get();
    const int result = dialog->exec();
    m_pageStaysLive = nullptr;
    const int chosen = dialog->ChosenPage();
    dialog.reset();
    if (result == JumpDialog::kStepBack) {
        StepHistory(CJumpLog::Direction::Back);
    } else if (result == QDialog::Accepted && chosen != m_currentPage) {
        TurnTo(chosen);
    }
}

PageThumbnails& CKrbrowsView::Thumbnails() {
    if (!m_thumbnails) {
        m_thumbnails = std::make_unique<PageThumbnails>(m_note.PageCount(), [this](int pageIndex) {
            return m_renderer.Render(m_note.ReadPage(pageIndex).page, RenderOptions()).image;
        });
    }
    return *m_thumbnails;
}

}  // namespace kuralim::viewer
