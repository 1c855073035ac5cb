#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

#include "base/side_job.h"
#include "formats/note/text_tokens.h"
#include "page/animations.h"
#include "pictures/picture.h"
#include "viewer/dialogs/author_dialog.h"
#include "viewer/dialogs/thumbnail_strip.h"
#include "viewer/dialogs/tip_popup.h"
#include "viewer/document.h"
#include "viewer/jump_log.h"
#include "viewer/media/page_media.h"
#include "viewer/note_file.h"

namespace kuralim::viewer {

/// The window around the view.
class ViewHost {
public:
    virtual ~ViewHost() = default;

    /// The note, the page or the commands that are possible have changed.
    virtual void OnViewChanged() = 0;
    virtual void SetStatusText(const QString& text) = 0;
    /// Closes the viewer, once the event loop runs again.
    virtual void End() = 0;
};

/// The start page, prepared on a side thread while the window comes up.
struct PreparedPage {
    /// What a drawing depends on besides the settings.
    struct Basis {
        int pageIndex = 0;
        std::optional<std::uint64_t> offset;
        double scale = 1;
        NoteFonts fonts;
        int lineGap = 0;

        bool operator==(const Basis&) const = default;
    };

    pictures::LoadedPicture drawing;
    /// By the offset of their file in the note.
    std::map<std::uint64_t, pictures::Picture> objects;
    /// Drawn already, unless the page has marks, animations or videos: those belong to the window thread.
    std::optional<page::RenderedPage> rendered;
    Basis basis;
};

/// Shows one page of the note and takes the reader through it. Pages count from 0.
class CKrbrowsView : public QWidget {
public:
    CKrbrowsView(const CKrbrowsDoc& document, ViewHost& host);
    /// Tells the client that the viewer has closed.
    ~CKrbrowsView() override;

    /// Runs `showWindow`, then shows the start page. False when the note cannot be opened; the reader has been told.
    bool Start(const std::function<void()>& showWindow);

    /// Lets the page fill whatever size the view gets, or gives the view the fixed size of the client's layout.
    void SetFitToWindow(bool fit);

    const CNoteFile& Note() const { return m_note; }
    int CurrentPage() const { return m_currentPage; }
    const page::RenderedPage& Page() const { return m_page; }

    bool IsEnabled(Command command) const;
    /// Does nothing for a command that is not enabled.
    void Execute(Command command);
    /// The Enter key: on to the next page, and from the last one out of the viewer.
    void GoOn();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    enum class Videos { AutoStart, StayStopped };
    enum class OnFailure { GoBack, EndViewer };

    // view.cpp: loading and drawing
    struct Opening {
        CNoteFile note;
        CNoteFile::OpenResult result = CNoteFile::OpenResult::CannotOpen;
        int pageIndex = 0;
        /// When valid, `note` is still to be opened from it.
        SideJob<NoteReader> index;
    };
    /// Opens the note of the command line and begins to prepare its start page.
    Opening OpenStartNote();
    void BeginPreparing(std::function<PreparedPage(page::PageRenderer& renderer)> preparation);
    /// From 1; 0 when the command line names none.
    int TakeStartPage();
    void LoadPage(const Path& path, int pageIndex);
    /// False when the file is missing or is no note.
    bool ShowNote(CNoteFile note, CNoteFile::OpenResult result, int pageIndex);
    LoadError ParsePage(int pageIndex, Videos videos = Videos::AutoStart);
    LoadError StartPage(const NotePage& page, Videos videos);
    void ShowParsedPage(int pageIndex, Videos videos);
    /// Stops all that the page has started.
    void LeavePage();
    void CloseNote();
    page::RenderOptions RenderOptions() const;
    void UpdateZoom();
    /// The zoom when the view has the fixed size of the client's layout.
    double WindowZoom() const;
    /// Where the page's top left corner lies in the view.
    QPoint Origin() const;
    void Animate();
    /// The pictures keep the image they show.
    void StopAnimations();

    // view_navigation.cpp
    bool IsLastPage() const { return m_currentPage == m_note.PageCount() - 1; }
    void TurnTo(int pageIndex, OnFailure onFailure = OnFailure::GoBack);
    /// False when the reader gave up.
    bool ParseWithRetry(int pageIndex);
    void TurnByItself(int pageIndex);
    void StepHistory(CJumpLog::Direction direction);
    void ExecuteLink(const Sjis& target);
    void JumpToNote(const NoteReference& reference);
    void HandOverToClient(const Path& note, int pageIndex);
    void TellClientOfJump(const Path& note) const;
    const page::CItemHotspot* HotspotAt(QPointF position) const;
    void ShowHover(const page::CItemHotspot* hotspot, QPoint pointer = {});

    // view_commands.cpp
    void ShowAuthor();
    void OnCopyPage();
    void Reply();
    void AskForPage();
    PageThumbnails& Thumbnails();

    const CKrbrowsDoc& m_document;
    ViewHost& m_host;
    CNoteFile m_note;
    CJumpLog m_jumpLog;
    /// A viewer that was started on a given page leaves jumps between notes to the client.
    bool m_hasStartPage = false;
    /// Set when the viewer that the client starts next is to find the history.
    bool m_keepJumpLog = false;
    AddressBookOffer m_addressBookOffer;
    /// Valid until the start page is shown.
    Handover<PreparedPage> m_startPage;
    SideJob<void> m_preparer;
    /// From the view's making until Start. Made after what OpenStartNote uses, and before the members that take a
    /// while to make, so that the start page is prepared meanwhile.
    std::optional<Opening> m_opening = OpenStartNote();

    int m_currentPage = 0;
    bool m_nextAllowed = false;
    bool m_backAllowed = false;
    bool m_copied = false;
    bool m_fitToWindow = false;
    double m_zoom = 1.0;

    page::PageRenderer m_renderer;
    page::RenderedPage m_page;
    page::CGifAnimationList m_animations;
    std::unique_ptr<PageThumbnails> m_thumbnails;
    PageMedia m_media;
    CTipPopupDlg m_tip{this};
    QTimer m_animationTimer;
    /// A dialog over the page during which its pictures go on moving.
    const QWidget* m_pageStaysLive = nullptr;
    QTimer m_turnTimer;
    int m_turnTarget = 0;
};

}  // namespace kuralim::viewer
