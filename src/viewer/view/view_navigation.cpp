#include <QApplication>
#include <QMouseEvent>
#include <cmath>

#include "base/files.h"
#include "page/scaling.h"
#include "pictures/qt_text.h"
#include "viewer/client_link.h"
#include "viewer/dialogs/message_boxes.h"
#include "viewer/links.h"
#include "viewer/view/view.h"

namespace kuralim::viewer {
namespace {

constexpr std::chrono::seconds kTurnPostponement(1);

}  // namespace

void CKrbrowsView::TurnTo(int pageIndex, OnFailure onFailure) {
    if (!m_note.HasPage(pageIndex)) {
        return;
    }
    const int pageBefore = m_currentPage;
    if (ParseWithRetry(pageIndex)) {
        // The history waits for the disk; the reader need not.
        repaint();
        m_jumpLog.Push(pageBefore);
    } else if (onFailure == OnFailure::EndViewer) {
        m_host.End();
    } else {
        ParseWithRetry(pageBefore);
    }
}

bool CKrbrowsView::ParseWithRetry(int pageIndex) {
    for (LoadError error = ParsePage(pageIndex); error != LoadError::None; error = ParsePage(pageIndex)) {
        if (!AskToReadAgain(this, m_document.messages, error)) {
            return false;
        }
        m_note.Reopen();
        m_thumbnails.reset();
        m_media.Clear();
    }
    return true;
}

void CKrbrowsView::TurnByItself(int pageIndex) {
    if (QApplication::activeModalWidget() == nullptr && QApplication::activePopupWidget() == nullptr) {
        TurnTo(pageIndex);
        return;
    }
    // A dialog or menu is about the page on screen, so that must stay for now.
    m_turnTarget = pageIndex;
    m_turnTimer.start(kTurnPostponement);
}

void CKrbrowsView::StepHistory(CJumpLog::Direction direction) {
    const std::optional<CJumpLog::Place> place = m_jumpLog.Step(direction, m_currentPage);
    if (!place) {
        return;
    }
    if (place->note.empty()) {
        if (m_note.HasPage(place->pageIndex)) {
            ShowParsedPage(place->pageIndex, Videos::AutoStart);
        }
    } else if (m_hasStartPage) {
        HandOverToClient(place->note, place->pageIndex);
    } else {
        TellClientOfJump(place->note);
        LoadPage(place->note, place->pageIndex);
    }
}

void CKrbrowsView::ExecuteLink(const Sjis& target) {
    if (const std::optional<NoteReference> reference = ParseNoteReference(target)) {
        JumpToNote(*reference);
    } else if (IsWebTarget(target)) {
        desktop::OpenWebAddress(target);
    }
}

void CKrbrowsView::JumpToNote(const NoteReference& reference) {
    const std::optional<Path> target = LinkedNotePath(m_note.FilePath().Parent(), reference);
    if (!target || (!m_hasStartPage && !IsFile(*target))) {
        CKidMessageDlg(this, m_document.messages, Message::NoSuchNote).Run();
        return;
    }
    const int pageCount = m_hasStartPage ? NoteHeader::kMaxPages : NotePageCount(*target);
    if (reference.pageIndex < 0 || reference.pageIndex >= pageCount) {
        CKidMessageDlg(this, m_document.messages, Message::NoSuchPage).Run();
        return;
    }
    m_jumpLog.Push(m_currentPage, m_note.FilePath(), *target);
    if (m_hasStartPage) {
        HandOverToClient(*target, reference.pageIndex);
    } else {
        TellClientOfJump(*target);
        LoadPage(*target, reference.pageIndex);
    }
}

void CKrbrowsView::HandOverToClient(const Path& note, int pageIndex) {
    if (m_document.arguments.kind == NoteKind::Database) {
        HandOverDatabaseInfo(note, pageIndex + 1);
    }
    m_keepJumpLog = true;
    m_host.End();
}

void CKrbrowsView::TellClientOfJump(const Path& note) const {
    if (m_document.arguments.kind == NoteKind::Database) {
        JumpToDatabaseInfo(note);
    }
}

const page::CItemHotspot* CKrbrowsView::HotspotAt(QPointF position) const {
    const QPointF pixel = position - Origin();
    const QPoint onPage =
        page::PagePointAt({static_cast<int>(std::floor(pixel.x())), static_cast<int>(std::floor(pixel.y()))}, m_zoom);
    if (!QRect(0, 0, kPageWidth, kPageHeight).contains(onPage)) {
        return nullptr;
    }
    return m_page.HotspotAt(onPage);
}

void CKrbrowsView::ShowHover(const page::CItemHotspot* hotspot, QPoint pointer) {
    setCursor(hotspot ? Qt::PointingHandCursor : Qt::ArrowCursor);
    const HoverTexts texts = hotspot && !m_note.Header().HidesJumpTargets() ? DescribeHotspot(*hotspot) : HoverTexts();
    m_host.SetStatusText(ToQt(texts.status));
    if (texts.tip.empty()) {
        m_tip.hide();
    } else {
        m_tip.ShowTip(ToQt(texts.tip), pointer);
    }
}

void CKrbrowsView::mouseMoveEvent(QMouseEvent* event) {
    ShowHover(HotspotAt(event->position()), event->globalPosition().toPoint());
}

void CKrbrowsView::leaveEvent(QEvent*) {
    ShowHover(nullptr);
}

void CKrbrowsView::mousePressEvent(QMouseEvent* event) {
    const page::CItemHotspot* found = HotspotAt(event->position());
    if (event->button() != Qt::LeftButton || found == nullptr) {
        return;
    }
    // A copy, since the page that holds it may go.
    const page::CItemHotspot hotspot = *found;
    ShowHover(nullptr);
    if (hotspot.object) {
        // Whatever it opens is to be heard and seen alone.
        StopAnimations();
        m_media.OpenObject(*hotspot.object, m_currentPage, hotspot.objectNumber, m_zoom);
    } else if (hotspot.link->page != 0) {
        TurnTo(hotspot.link->page - 1, OnFailure::EndViewer);
    } else {
        ExecuteLink(hotspot.link->target);
    }
}

}  // namespace kuralim::viewer
