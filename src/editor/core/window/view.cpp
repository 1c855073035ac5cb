#include "editor/core/window/view.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QPaintEvent>
#include <QPainter>

#include "editor/core/page_layers/page_painter.h"
#include "page/page_colours.h"
#include "page/scaling.h"
#include "paint/canvas.h"

namespace kuralim::editor {
namespace {

constexpr QRect kPage(0, 0, kPageWidth, kPageHeight);

}  // namespace

CKrwriteView::CKrwriteView(const Environment& environment, CKrwriteDoc& document, CVideoObjectList& videos,
                           paint::CPaintCanvas& tools)
    : m_environment(environment),
      m_document(document),
      m_videos(videos),
      m_tools(tools),
      m_pointer(document.Text(), document.Objects()),
      m_keys(document.Text(), m_pointer, environment.desk.AtStart().editer.autoDakuon),
      m_composition(document.Objects()),
      m_tip(new CTipWnd(this)),
      m_animations(m_bitmap, [this](const QRegion& drawn) {
          for (const QRect& part : drawn) {
              update(page::Scaled(part, 1 / devicePixelRatioF()).adjusted(-1, -1, 1, 1));
          }
      }) {
    setAccessibleName("ページ");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    videos.SetView(*this);
}

double CKrwriteView::GetZoom() const {
    if (m_environment.settings.SizeMode == SizeMode::Small) {
        return 1.0;
    }
    return std::min(std::max(width(), 1) / double{kPageWidth}, std::max(height(), 1) / double{kPageHeight});
}

QRect CKrwriteView::PageArea() const {
    return {{}, page::ScaledPage(GetZoom())};
}

void CKrwriteView::Refresh() {
    m_pointer.Deselect();
    m_composition.Clear();
    m_tip->hide();
    if (testAttribute(Qt::WA_InputMethodEnabled) != IsIn(EditMode::Write)) {
        setAttribute(Qt::WA_InputMethodEnabled, IsIn(EditMode::Write));
    }
    m_stale = kPage;
    if (IsIn(EditMode::Read)) {
        RenderPage();  // It shows the video players, which painting must not do.
    }
    CaretMoved();
}

void CKrwriteView::RefreshDrawing(const QRect& viewArea) {
    if (!IsIn(EditMode::Draw)) {
        return;
    }
    // Zooming blends each pixel with its neighbours.
    const QRect touched = page::Scaled(viewArea, 1 / GetZoom()).adjusted(-2, -2, 2, 2);
    m_stale |= touched & kPage;
    update(page::Scaled(touched, GetZoom()).adjusted(-1, -1, 1, 1));
}

void CKrwriteView::CaretMoved() {
    update();
    if (hasFocus()) {
        QGuiApplication::inputMethod()->update(Qt::ImEnabled | Qt::ImCursorRectangle | Qt::ImFont);
    }
}

const QImage& CKrwriteView::GetPageBitmap() {
    if (!m_stale.isEmpty() || m_bitmap.size() != page::ScaledPage(Scale())) {
        RenderPage();
    }
    return m_bitmap;
}

void CKrwriteView::RenderPage() {
    const double scale = Scale();
    const QSize size = page::ScaledPage(scale);
    if (m_bitmap.size() != size) {
        m_bitmap = QImage(size, QImage::Format_RGB32);
        m_stale = kPage;
    }
    m_animations.ClearItems();
    QPainter painter(&m_bitmap);
    const QRect stale = std::exchange(m_stale, {});
    painter.setClipRect(page::Scaled(stale, scale));
    if (!m_document.IsNoteLoaded()) {
        painter.fillRect(m_bitmap.rect(), Qt::white);
        return;
    }
    PaintOptions options{.scale = scale,
                         .area = stale,
                         .linkColour = page::ToQColor(m_document.Values().colours.link),
                         .enterMarks = m_environment.desk.AtStart().editer.enterMark && IsIn(EditMode::Write),
                         .drawing = m_environment.desk.AtStart().drawing,
                         .use = IsIn(EditMode::Read) ? page::PageUse::EditorReading : page::PageUse::Writing};
    if (IsIn(EditMode::Read)) {
        m_animations.SetOptions(options);
        options.animate = [this](const Path& file, const QRect& place, bool isLink) {
            return m_animations.LoadFile(file, place, isLink);
        };
        options.placeVideo = [this](const Path& file, const QRect& place) { m_videos.Show(file, place, GetZoom()); };
    }
    PaintDrawing(painter, m_document.Drawing().Image(), scale);
    PaintPageText(painter, m_composition.IsActive() ? m_composition.Grid() : m_document.Text().Grid(),
                  m_document.Objects(), options);
    painter.end();
    if (IsIn(EditMode::Read)) {
        m_animations.Draw();
    }
}

void CKrwriteView::paintEvent(QPaintEvent* event) {
    const QImage& bitmap = GetPageBitmap();
    QPainter painter(this);
    for (const QRect& margin : event->region() - PageArea()) {
        painter.fillRect(margin, kMarginColour);
    }
    painter.drawImage(QRectF({}, QSizeF(bitmap.size()) / devicePixelRatioF()), bitmap);
    painter.setClipRect(PageArea());
    if (IsIn(EditMode::Draw)) {
        m_tools.DrawOverlay(painter);
    } else if (IsIn(EditMode::Write)) {
        DrawCaretOrSelection(painter);
    }
}

void CKrwriteView::DrawCaretOrSelection(QPainter& painter) const {
    const TextGrid& grid = m_document.Text().Grid();
    const TextSelection& selection = m_document.Text().Caret();
    QRegion marks = m_pointer.ObjectFrame();
    if (m_composition.IsActive()) {
        marks = m_composition.Marks();
    } else if (selection.IsSelectionActive()) {
        const GridRange range = selection.NormalizeSelection();
        for (const QRect& row : grid.RangeRects(range.start, range.end)) {
            marks ^= row;
        }
    } else {
        marks += grid.GetCaretRect(selection.GetCaretCell());
    }
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    for (const QRect& mark : marks) {
        painter.fillRect(page::Scaled(mark, GetZoom()), Qt::white);
    }
}

void CKrwriteView::resizeEvent(QResizeEvent*) {
    Refresh();
}

QVariant CKrwriteView::inputMethodQuery(Qt::InputMethodQuery query) const {
    if (!IsIn(EditMode::Write)) {
        return query == Qt::ImEnabled ? QVariant(false) : QWidget::inputMethodQuery(query);
    }
    const TextGrid& grid = m_document.Text().Grid();
    const GridPos caret = m_document.Text().Caret().GetCaretCell();
    switch (query) {
    case Qt::ImCursorRectangle:
        return page::Scaled(m_composition.IsActive() ? m_composition.CaretRect() : grid.GetCaretRect(caret), GetZoom());
    case Qt::ImFont:
        return m_document.Objects()
            .CreateRowFont(0, grid.LevelOfRow(caret.row), grid.GetWritingMode(), GetZoom())
            .Font();
    default: return QWidget::inputMethodQuery(query);
    }
}

}  // namespace kuralim::editor
