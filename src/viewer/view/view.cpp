#include "viewer/view/view.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "base/clock.h"
#include "desktop/application.h"
#include "desktop/window_names.h"
#include "imaging/pictures/qt_text.h"
#include "viewer/client_link.h"
#include "viewer/dialogs/message_boxes.h"

namespace kuralim::viewer {
namespace {

constexpr QSize kPageSize(kPageWidth, kPageHeight);
constexpr QSize kLargeViewSize(774, 513);
constexpr double kLargeZoom = 1.26058631;
constexpr QColor kBesidePage(166, 202, 240);
constexpr std::size_t kMostAnimations = 64;

/// Safe on any thread. The renderer meets a failure again, and reports it.
StartPictures DecodeStartPictures(const NotePage& page, std::int64_t sizeLimit) {
    StartPictures decoded{
        pictures::DecodePicture(page.background ? page.background->drawing.Read().ValueOr({}) : Bytes()), {}};
    for (const NoteItem& item : page.items) {
        const auto* object = std::get_if<NoteObject>(&item);
        if (!object || object->Kind() != ObjectKind::Picture || object->file.empty()) {
            continue;
        }
        const Bytes file = object->file.Read().ValueOr({});
        if (pictures::RecognisePicture(file) == pictures::PictureFormat::Gif) {
            continue;
        }
        if (pictures::LoadedPicture loaded = pictures::DecodePicture(file, sizeLimit)) {
            decoded.objects.emplace(object->file.Offset(), std::move(loaded.picture));
        }
    }
    return decoded;
}

}  // namespace

CKrbrowsView::CKrbrowsView(const CKrbrowsDoc& document, ViewHost& host)
    : m_document(document),
      m_host(host),
      m_addressBookOffer(document.arguments.offersAddressBook ? AddressBookOffer::Open : AddressBookOffer::None),
      m_animations(kMostAnimations),
      m_media(*this, document, [this] { TurnByItself(m_currentPage + 1); }) {
    setAccessibleName("ページ");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    m_animationTimer.setInterval(page::kAnimationInterval);
    m_animationTimer.callOnTimeout(this, &CKrbrowsView::Animate);
    m_turnTimer.setSingleShot(true);
    m_turnTimer.callOnTimeout(this, [this] { TurnByItself(m_turnTarget); });
    SetFitToWindow(false);
}

CKrbrowsView::~CKrbrowsView() {
    if (!m_keepJumpLog) {
        m_jumpLog.Clear();
    }
    if (const auto screen = FindClientScreen(m_document.arguments.kind)) {
        screen->Post(desktop::kCommandViewerClosed);
    }
}

bool CKrbrowsView::Start(const std::function<void()>& showWindow) {
    const Path& path = m_document.arguments.notePath;
    const int startPage = TakeStartPage();
    m_hasStartPage = startPage != 0;

    CNoteFile note;
    const CNoteFile::OpenResult result = note.Open(path);
    const int pageIndex = note.HasPage(startPage - 1) ? startPage - 1 : 0;
    if (note.IsOpen()) {
        // The slowest part of most pages, and the window takes about as long to come up.
        m_startPictures = std::async(std::launch::async, DecodeStartPictures, note.ReadPage(pageIndex).page,
                                     m_document.settings.rendering.PictureSizeLimit());
    }
    showWindow();
    UpdateZoom();
    if (path.empty()) {
        CloseNote();
        return true;
    }
    return ShowNote(std::move(note), result, pageIndex);
}

int CKrbrowsView::TakeStartPage() {
    const std::optional<int> given = m_document.arguments.startPage;
    if (!given) {
        // Whatever is there was left by a viewer that did not end properly, perhaps for another reader.
        m_jumpLog.Clear();
    } else if (*given == 0) {
        const std::optional<CJumpLog::Place> left = m_jumpLog.Step(CJumpLog::Direction::Back, 0);
        return left ? left->pageIndex + 1 : 0;
    }
    return given.value_or(0);
}

void CKrbrowsView::LoadPage(const Path& path, int pageIndex) {
    CNoteFile note;
    const CNoteFile::OpenResult result = note.Open(path);
    ShowNote(std::move(note), result, pageIndex);
}

bool CKrbrowsView::ShowNote(CNoteFile note, CNoteFile::OpenResult result, int pageIndex) {
    CloseNote();
    m_note = std::move(note);
    if (result != CNoteFile::OpenResult::Opened) {
        ReportOpenError(this, m_document.messages, result, m_note.FilePath());
        return result == CNoteFile::OpenResult::NetworkTrouble;
    }
    ShowParsedPage(m_note.HasPage(pageIndex) ? pageIndex : 0, Videos::AutoStart);
    return true;
}

void CKrbrowsView::ShowParsedPage(int pageIndex, Videos videos) {
    if (const LoadError error = ParsePage(pageIndex, videos); error != LoadError::None) {
        ShowLoadError(this, m_document.messages, error);
    }
}

LoadError CKrbrowsView::ParsePage(int pageIndex, Videos videos) {
    // Loading that cursor would only make the start page come later.
    std::optional<desktop::WaitCursor> waiting;
    if (!m_startPictures.valid()) {
        waiting.emplace();
    }
    LeavePage();
    const CNoteFile::LoadedPage loaded = m_note.ReadPage(pageIndex);
    m_currentPage = pageIndex;
    m_nextAllowed = !loaded.page.hideNext;
    m_backAllowed = !loaded.page.hideBack;
    m_copied = false;

    m_media.Videos().BeginPage(pageIndex, m_zoom, Origin());
    page::RenderOptions options = RenderOptions();
    options.scale = m_zoom * devicePixelRatioF();
    options.animations = &m_animations;
    options.videos = &m_media.Videos();
    const std::optional started = m_startPictures.valid() ? std::optional(m_startPictures.get()) : std::nullopt;
    options.drawing = started && started->drawing ? &started->drawing.picture : nullptr;
    options.pictures = started ? &started->objects : nullptr;
    m_page = m_renderer.Render(loaded.page, options);
    m_animations.AnimateAll(m_page.image, MonotonicMilliseconds());
    setAccessibleDescription(ToQt(m_page.text));
    update();
    m_host.OnViewChanged();

    for (const LoadError error : {loaded.error, LoadErrorOf(m_page.fault), m_media.Videos().Error()}) {
        if (error != LoadError::None) {
            return error;
        }
    }
    return StartPage(loaded.page, videos);
}

LoadError CKrbrowsView::StartPage(const NotePage& page, Videos videos) {
    if (m_page.missedVideo && videos == Videos::AutoStart) {
        CKidMessageDlg(this, m_document.messages, Message::VideoNotShown).Run();
    }
    if (page.music) {
        if (const LoadError error = m_media.StartMusic(*page.music, m_currentPage, IsLastPage());
            error != LoadError::None) {
            return error;
        }
    }
    if (videos == Videos::AutoStart) {
        m_media.Videos().AutoStartAll();
    }
    if (!m_animations.IsEmpty()) {
        m_animationTimer.start();
    }
    if (page.autoSeconds != 0 && !IsLastPage()) {
        m_turnTarget = page.autoPage != 0 ? page.autoPage - 1 : m_currentPage + 1;
        m_turnTimer.start(std::chrono::seconds(page.autoSeconds));
    }
    return LoadError::None;
}

void CKrbrowsView::LeavePage() {
    ShowHover(nullptr);
    m_turnTimer.stop();
    m_animationTimer.stop();
    m_animations.Clear();
    m_media.StopAll();
}

void CKrbrowsView::CloseNote() {
    LeavePage();
    m_media.Clear();
    m_thumbnails.reset();
    m_page = {};
    m_note.Close();
    m_currentPage = 0;
    update();
    m_host.OnViewChanged();
}

page::RenderOptions CKrbrowsView::RenderOptions() const {
    return m_note.RenderOptions(m_document.settings.rendering, m_document.settings.fonts);
}

void CKrbrowsView::SetFitToWindow(bool fit) {
    m_fitToWindow = fit;
    if (fit) {
        setMinimumSize(kPageSize);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        setFixedSize(m_document.settings.sizeMode == SizeMode::Medium ? kLargeViewSize : kPageSize);
    }
}

void CKrbrowsView::UpdateZoom() {
    if (m_fitToWindow) {
        // On a wide screen the height decides, or the foot of the page would be lost.
        m_zoom = std::min(static_cast<double>(width()) / kPageWidth, static_cast<double>(height()) / kPageHeight);
    } else {
        m_zoom = m_document.settings.sizeMode == SizeMode::Medium ? kLargeZoom : 1.0;
    }
}

QPoint CKrbrowsView::Origin() const {
    return {std::max(0, (width() - (kPageSize * m_zoom).width()) / 2), 0};
}

void CKrbrowsView::resizeEvent(QResizeEvent* event) {
    UpdateZoom();
    if (m_note.IsOpen() && event->size() != event->oldSize()) {
        // Not from inside the layout's work: an error would open a dialog there.
        QTimer::singleShot(0, this, [this, size = size()] {
            if (m_note.IsOpen() && size == this->size()) {
                ShowParsedPage(m_currentPage, Videos::StayStopped);
            }
        });
    }
}

void CKrbrowsView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kBesidePage);
    if (m_page.image.isNull()) {
        painter.fillRect(QRect(Origin(), kPageSize * m_zoom), Qt::white);
    } else {
        painter.drawImage(QRectF(Origin(), QSizeF(m_page.image.size()) / devicePixelRatioF()), m_page.image);
    }
}

void CKrbrowsView::Animate() {
    if (QApplication::activeModalWidget() == nullptr &&
        !m_animations.AnimateAll(m_page.image, MonotonicMilliseconds()).isEmpty()) {
        update();
    }
    if (m_animations.IsEmpty()) {
        m_animationTimer.stop();
    }
}

}  // namespace kuralim::viewer
