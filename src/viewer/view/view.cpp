#include "viewer/view/view.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <new>

#include "base/clock.h"
#include "desktop/application.h"
#include "desktop/window_names.h"
#include "page/scaling.h"
#include "pictures/qt_text.h"
#include "viewer/client_link.h"
#include "viewer/dialogs/message_boxes.h"
#include "viewer/start_drawing.h"

namespace kuralim::viewer {
namespace {

constexpr QSize kPageSize(kPageWidth, kPageHeight);
constexpr QSize kLargeViewSize(774, 513);
constexpr double kLargeZoom = 1.26058631;
constexpr QColor kBesidePage(166, 202, 240);
constexpr std::size_t kMostAnimations = 64;

/// A block of the note, or nothing where it is larger than the memory left: the renderer meets that again, and reports
/// it.
Bytes ReadOrNothing(const NotePayload& file) {
    try {
        return file.Read().ValueOr({});
    } catch (const std::bad_alloc&) {
        return {};
    }
}

/// Safe on any thread. The renderer meets a failure again, and reports it. `options` lack animations and videos; the
/// page is drawn only if `draw`, by `renderer`.
PreparedPage PreparePage(const NotePage& page, PreparedPage::Basis basis, page::RenderOptions options, bool draw,
                         page::PageRenderer& renderer) {
    // The drawing is usually the largest picture, and the others are decoded meanwhile.
    SideJob<pictures::LoadedPicture> drawing(SideJob<pictures::LoadedPicture>::OrHere(), [&page] {
        const Bytes file = page.background ? ReadOrNothing(page.background->drawing) : Bytes();
        std::optional early = TakeStartDrawing(file);
        return early ? *std::move(early) : pictures::DecodePicture(file);
    });
    PreparedPage prepared;
    bool drawableHere = draw;
    std::vector<std::pair<const NoteObject*, Bytes>> stills;
    for (const NoteItem& item : page.items) {
        const auto* object = std::get_if<NoteObject>(&item);
        if (!object || object->Kind() == ObjectKind::Unusable) {
            continue;
        }
        // Marks come from the pixmap cache, and videos are widgets.
        if (object->Kind() != ObjectKind::Picture) {
            drawableHere = false;
            continue;
        }
        if (object->file.empty()) {
            continue;
        }
        Bytes file = ReadOrNothing(object->file);
        if (pictures::RecognisePicture(file) == pictures::PictureFormat::Gif) {
            drawableHere = false;
            continue;
        }
        stills.emplace_back(object, std::move(file));
    }
    // Meanwhile the pictures may still be being decoded ahead.
    if (drawableHere) {
        renderer.PrepareFont(page, options);
    }
    EarlyPictures early = TakeStartPictures();
    for (const auto& [object, file] : stills) {
        if (std::optional picture = early.Take(file)) {
            prepared.objects.emplace(object->file.Offset(), *std::move(picture));
        } else if (pictures::LoadedPicture loaded =
                       pictures::DecodePicture(file, page::PictureSizeLimit(options.settings))) {
            prepared.objects.emplace(object->file.Offset(), std::move(loaded.picture));
        }
    }
    prepared.drawing = drawing.Take();
    if (drawableHere) {
        options.drawing = prepared.drawing ? &prepared.drawing.picture : nullptr;
        options.pictures = &prepared.objects;
        prepared.rendered = renderer.Render(page, options);
        prepared.basis = std::move(basis);
    }
    return prepared;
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

CKrbrowsView::Opening CKrbrowsView::OpenStartNote() {
    const int startPage = TakeStartPage();
    m_hasStartPage = startPage != 0;

    const Path& path = m_document.arguments.notePath;
    const DeskSettings::Drawing& settings = m_document.settings.Drawing();
    const NoteFonts& fonts = m_document.settings.fonts;
    // Checked against the real one once the window is up.
    const double scale = WindowZoom() * devicePixelRatioF();
    const bool draw = !m_document.StartsOnWholeScreen();

    Opening opening;
    Result<File> file = File::Open(path);
    if (!file) {
        opening.result = opening.note.Open(path);
        return opening;
    }
    const NotePayload note = NotePayload::FromOpenFile(*std::move(file));
    if (startPage <= 1) {
        // A long note is indexed while the window is made; nothing needs the whole index before the page is shown.
        opening.index = SideJob<NoteReader>(SideJob<NoteReader>::OrHere(), [note] { return NoteReader(note); });
        // The first page need not wait until a long note has been indexed.
        BeginPreparing([note, settings, fonts, scale, draw](page::PageRenderer& renderer) {
            const NoteReader start = NoteReader::UpToFirstPage(note);
            const NoteReader::PageEntry* entry = start.FindPage(1);
            if (!entry) {
                return PreparedPage();
            }
            page::RenderOptions options = RenderOptionsOf(start, settings, fonts);
            options.scale = scale;
            const PreparedPage::Basis basis{0, entry->offset, scale, options.fonts, options.lineGap};
            return PreparePage(start.ReadPage(*entry).page, basis, std::move(options), draw, renderer);
        });
        return opening;
    }
    opening.result = opening.note.Open(path, note);
    opening.pageIndex = opening.note.HasPage(startPage - 1) ? startPage - 1 : 0;
    if (opening.note.IsOpen() && !m_startPage.IsExpected()) {
        page::RenderOptions options = opening.note.RenderOptions(settings, fonts);
        options.scale = scale;
        const PreparedPage::Basis basis{opening.pageIndex, opening.note.PageOffset(opening.pageIndex), scale,
                                        options.fonts, options.lineGap};
        BeginPreparing(
            [read = opening.note.ReadPage(opening.pageIndex).page, basis, options = std::move(options),
             draw](page::PageRenderer& renderer) { return PreparePage(read, basis, options, draw, renderer); });
    }
    return opening;
}

void CKrbrowsView::BeginPreparing(std::function<PreparedPage(page::PageRenderer& renderer)> preparation) {
    m_startPage = Handover<PreparedPage>::Expect();
    m_preparer = SideJob<void>(SideJob<void>::OrHere(), [result = m_startPage, preparation = std::move(preparation)] {
        // A renderer of its own: fonts stay with the thread that made them.
        page::PageRenderer renderer;
        auto prepare = [&] { return preparation(renderer); };
        result.GiveMade(prepare);
        // The renderer and the thread's font caches are let go of while the window shows the page.
    });
}

bool CKrbrowsView::Start(const std::function<void()>& showWindow) {
    Opening opening = m_opening ? *std::move(m_opening) : OpenStartNote();
    m_opening.reset();
    showWindow();
    UpdateZoom();
    if (opening.index.IsBegun()) {
        opening.result = opening.note.Open(m_document.arguments.notePath, opening.index.Take());
    }
    if (m_document.arguments.notePath.empty()) {
        CloseNote();
        return true;
    }
    return ShowNote(std::move(opening.note), opening.result, opening.pageIndex);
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
    if (!m_startPage.IsExpected()) {
        waiting.emplace();
    }
    LeavePage();
    // Otherwise a note full of sounds would fill TEMP with every payload opened.
    m_media.Clear();
    const CNoteFile::LoadedPage loaded = m_note.ReadPage(pageIndex);
    m_currentPage = pageIndex;
    m_nextAllowed = !loaded.page.hideNext;
    m_backAllowed = !loaded.page.hideBack;
    m_copied = false;
    // Before the page is drawn, which for the start page may still go on on the side.
    m_host.OnViewChanged();

    m_media.Videos().BeginPage(pageIndex, m_zoom, Origin());
    page::RenderOptions options = RenderOptions();
    options.scale = m_zoom * devicePixelRatioF();
    options.animations = &m_animations;
    options.videos = &m_media.Videos();
    std::optional started = m_startPage.IsExpected() ? std::optional(m_startPage.Take()) : std::nullopt;
    const PreparedPage::Basis basis{pageIndex, m_note.PageOffset(pageIndex), options.scale, options.fonts,
                                    options.lineGap};
    if (started && started->rendered && started->basis == basis) {
        m_page = *std::move(started->rendered);
    } else {
        options.drawing = started && started->drawing ? &started->drawing.picture : nullptr;
        options.pictures = started ? &started->objects : nullptr;
        m_page = m_renderer.Render(loaded.page, options);
    }
    m_animations.AnimateAll(m_page.image, MonotonicMilliseconds());
    setAccessibleDescription(ToQt(m_page.text));
    update();

    // A picture that cannot be shown leaves the rest of the page to read and the pages after it to reach.
    const LoadError pageError = LoadErrorOf(m_page.fault);
    const bool isPictureError = pageError == LoadError::PictureDamaged || pageError == LoadError::PictureUnknown;
    for (const LoadError error :
         {loaded.error, isPictureError ? LoadError::None : pageError, m_media.Videos().Error()}) {
        if (error != LoadError::None) {
            return error;
        }
    }
    if (isPictureError) {
        ShowLoadError(this, m_document.messages, pageError);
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
    StopAnimations();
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
    return m_note.RenderOptions(m_document.settings.Drawing(), m_document.settings.fonts);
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
    // On a wide screen the height decides, or the foot of the page would be lost.
    m_zoom = m_fitToWindow
                 ? std::min(static_cast<double>(width()) / kPageWidth, static_cast<double>(height()) / kPageHeight)
                 : WindowZoom();
}

double CKrbrowsView::WindowZoom() const {
    return m_document.settings.sizeMode == SizeMode::Medium ? kLargeZoom : 1.0;
}

QPoint CKrbrowsView::Origin() const {
    return {std::max(0, (width() - page::ScaledPage(m_zoom).width()) / 2), 0};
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
        painter.fillRect(QRect(Origin(), page::ScaledPage(m_zoom)), Qt::white);
    } else {
        painter.drawImage(QRectF(Origin(), QSizeF(m_page.image.size()) / devicePixelRatioF()), m_page.image);
    }
}

void CKrbrowsView::StopAnimations() {
    m_animationTimer.stop();
    m_animations.Clear();
}

void CKrbrowsView::Animate() {
    const QWidget* modal = QApplication::activeModalWidget();
    if ((modal == nullptr || modal == m_pageStaysLive) &&
        !m_animations.AnimateAll(m_page.image, MonotonicMilliseconds()).isEmpty()) {
        update();
    }
    if (m_animations.IsEmpty()) {
        m_animationTimer.stop();
    }
}

}  // namespace kuralim::viewer
