#include "client/map/map_window.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include "client/databases/info_list_box.h"
#include "client/map/balloon.h"
#include "client/shell/state/client_state.h"
#include "desktop/application.h"
#include "pictures/qt_text.h"

namespace kuralim::client {
namespace {

constexpr QColor kBesideMap{0xE4, 0xE4, 0xE4};
constexpr int kListIndent = 16;
constexpr int kPageStep = 50;

/// What is being moved or placed shows for two phases and hides for one.
constexpr std::chrono::milliseconds kBlinkPeriod{500};
constexpr int kBlinkPhases = 3;
constexpr int kHiddenPhase = 2;

void SetScrollBar(QScrollBar& bar, int limit, int position) {
    bar.setRange(0, limit);
    bar.setPageStep(kPageStep);
    bar.setValue(position);
}

}  // namespace

CInfoMapWnd::CInfoMapWnd(const MapHost& host, const DrawingBoardFactory& makeBoard)
    : m_host(host),
      m_data(host.database, host.state.session),
      m_background(host.state, host.database),
      m_childList(NewChildList()),
      m_balloon(new CInfoBalloonDlg(this, host.database.Info().showNames)) {
    setAccessibleName("情報マップ");
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    m_blinkTimer.setInterval(kBlinkPeriod);
    m_blinkTimer.callOnTimeout([this] {
        m_blinkPhase = m_drag || m_bandAnchor ? 0 : (m_blinkPhase + 1) % kBlinkPhases;
        viewport()->update();
    });
    m_autoScrollTimer.callOnTimeout([this] { AutoScroll(); });
    if (makeBoard) {
        m_board = makeBoard({.state = host.state,
                             .database = host.database,
                             .background = m_background,
                             .widget = *viewport(),
                             .origin = [this] { return m_view.MapRect().topLeft(); },
                             .scrollBy = [this](QPoint distance) { return ScrollBy(distance); },
                             .drawingEnded = [this] { FinishDrawing(); }});
    }
}

CInfoMapWnd::~CInfoMapWnd() {
    // It would still report to this window while the base class takes its children down.
    delete m_childList;
}

CInfoListBox* CInfoMapWnd::NewChildList() {
    CInfoListBox::Cards rows;
    rows.drawRow = [this](QPainter& painter, int row, const QRect& area, bool selected) {
        m_painter.DrawRow(painter, m_children[row], area, selected);
    };
    rows.toggleBookmark = [this](int row, const QRect& area, QPoint point) {
        const bool onMark = m_painter.BookmarkBox(area).contains(point);
        if (onMark) {
            m_data.ToggleBookmark(m_children[row]);
        }
        return onMark;
    };
    rows.pointedAt = [this](int row, QPoint screenPoint) {
        m_balloon->ShowFor(screenPoint, row == CInfoListBox::kNoRow ? nullptr : &m_children[row]);
    };
    rows.clicked = [this](bool /*toggledBookmark*/) { viewport()->update(); };
    rows.doubleClicked = [this](bool toggledBookmark) {
        if (!toggledBookmark) {
            OpenInViewer();
        }
    };
    auto* list = new CInfoListBox(viewport(), std::move(rows));
    list->setCursor(Qt::ArrowCursor);
    connect(list, &QListWidget::itemSelectionChanged, viewport(), qOverload<>(&QWidget::update));
    return list;
}

const CInfoCard* CInfoMapWnd::CurrentCard() const {
    if (const int row = m_childList->SelectedRow(); row != CInfoListBox::kNoRow) {
        return &m_children[row];
    }
    return m_current == kNoCard ? nullptr : &Cards()[m_current];
}

void CInfoMapWnd::Open(EntryNumber entry) {
    m_data.LoadMapTags();
    m_background.LoadBackground();
    m_view.Reset();
    m_current = kNoCard;
    LoadRecords();
    if (const int index = m_data.IndexOf(entry.major); index != kNoCard) {
        SetCurrent(index);
        if (!entry.IsParent()) {
            SelectChild(entry.minor);
        }
    }
    ApplyView();
}

void CInfoMapWnd::Close() {
    Cancel();
    m_balloon->HideBalloon();
    m_background.Release();
}

void CInfoMapWnd::ShowAll() {
    // An answer that the editor hands in reloads the cards at any time, and these two steps point at cards.
    if (m_mode == MapMode::Move || m_mode == MapMode::ChooseParent) {
        Cancel();
    }
    LoadRecords();
    Redraw();
}

void CInfoMapWnd::LoadRecords() {
    const desktop::WaitCursor wait;
    const int wanted = m_current;
    m_current = kNoCard;
    ShowChildList({});
    m_painter = CardPainter(m_data.Settings());
    m_data.LoadRecords();
    if (!Cards().empty()) {
        m_current = wanted >= 0 && wanted < std::ssize(Cards()) ? wanted : 0;
    }
}

void CInfoMapWnd::SetCurrent(int index) {
    if (index != m_current) {
        ShowChildList({});
    }
    m_childList->clearSelection();
    m_current = index;
}

void CInfoMapWnd::ToggleChildList() {
    if (m_current != kNoCard) {
        const desktop::WaitCursor wait;
        // Also when they are being hidden, to keep the card's icon true.
        std::vector<CInfoCardRow> children = m_data.LoadChildList(m_data.Cards()[m_current]);
        ShowChildList(ChildrenShown() ? std::vector<CInfoCardRow>() : std::move(children));
        Redraw();
    }
}

void CInfoMapWnd::ShowChildList(std::vector<CInfoCardRow> children) {
    m_childList->RemoveAll();
    m_children = std::move(children);
    m_childList->SetRowHeight(m_painter.CardSize().height());
    for (const CInfoCardRow& row : m_children) {
        m_childList->AddCard(ToQt(row.label));
    }
    PlaceChildList();
}

/// Shows the current card's children with that one selected, or else the last.
void CInfoMapWnd::SelectChild(int minor) {
    ShowChildList(m_data.LoadChildList(m_data.Cards()[m_current]));
    if (ChildrenShown()) {
        const auto row = std::find_if(m_children.begin(), m_children.end() - 1,
                                      [&](const CInfoCardRow& child) { return child.number.minor == minor; });
        m_childList->setCurrentRow(static_cast<int>(row - m_children.begin()));
        m_childList->setFocus();
    }
}

void CInfoMapWnd::PlaceChildList() {
    if (!ChildrenShown()) {
        m_childList->hide();
        return;
    }
    const QRect card = BoxOf(Cards()[m_current]);
    const int rows = std::min<int>(m_childList->count(), CInfoListBox::kMaxVisibleRows);
    const int barWidth = m_childList->count() > rows ? m_childList->verticalScrollBar()->sizeHint().width() : 0;
    QRect list(card.left() + kListIndent, card.bottom() + 1, m_painter.RowWidth() + barWidth, rows * card.height());
    if (list.bottom() > m_view.ClientRect().bottom() && list.height() <= card.top()) {
        list.moveBottom(card.top() - 1);
    }
    m_childList->SetViewRect(list);
}

void CInfoMapWnd::ZoomIn() {
    QRect focus = m_current == kNoCard ? m_view.ClientRect() : BoxOf(Cards()[m_current]);
    if (m_childList->SelectedRow() != CInfoListBox::kNoRow) {
        focus = m_childList->visualItemRect(m_childList->currentItem()).translated(m_childList->pos());
    }
    m_view.ZoomIn(focus.center());
    ApplyView();
}

void CInfoMapWnd::ZoomOut() {
    m_view.ZoomOut();
    ApplyView();
}

void CInfoMapWnd::resizeEvent(QResizeEvent* /*event*/) {
    ApplyView();
}

void CInfoMapWnd::ApplyView() {
    m_view.SetWindow(maximumViewportSize(), verticalScrollBar()->sizeHint().width());
    // Setting one bar reports the other's old position back.
    const QPoint origin = m_view.VisibleMap().topLeft();
    SetScrollBar(*horizontalScrollBar(), m_view.ScrollLimit().x(), origin.x());
    SetScrollBar(*verticalScrollBar(), m_view.ScrollLimit().y(), origin.y());
    m_view.ScrollTo(origin);
    Redraw();
}

void CInfoMapWnd::scrollContentsBy(int /*dx*/, int /*dy*/) {
    m_view.ScrollTo({horizontalScrollBar()->value(), verticalScrollBar()->value()});
    PlaceChildList();
    viewport()->update();
}

QPoint CInfoMapWnd::ScrollBy(QPoint distance) {
    const QPoint before = m_view.VisibleMap().topLeft();
    horizontalScrollBar()->setValue(before.x() + distance.x());
    verticalScrollBar()->setValue(before.y() + distance.y());
    return m_view.VisibleMap().topLeft() - before;
}

void CInfoMapWnd::Redraw() {
    PlaceChildList();
    viewport()->update();
    if (onStateChanged) {
        onStateChanged();
    }
}

QRect CInfoMapWnd::BoxOf(const CInfoMapCard& card) const {
    return {m_view.ToView(card.position), m_painter.CardSize()};
}

std::vector<QPoint> CInfoMapWnd::Corners() const {
    std::vector<QPoint> corners;
    for (const CInfoMapCard& card : Cards()) {
        corners.push_back(m_view.ToView(card.position));
    }
    return corners;
}

std::set<int> CInfoMapWnd::Overlapping() const {
    return FindOverlaps(Corners(), m_current, m_painter.CardSize().height());
}

CardLook CInfoMapWnd::LookOf(int index) const {
    switch (m_mode) {
    case MapMode::Move:
        if (!Cards()[index].IsOwned()) {
            return CardLook::Unavailable;
        }
        return m_selection.contains(index) ? CardLook::Selected : CardLook::Normal;
    case MapMode::Place: return CardLook::Unavailable;
    case MapMode::ChooseParent:
        if (index == m_current) {
            return CardLook::Pending;
        }
        return m_confirmsParent ? CardLook::Unavailable : CardLook::Normal;
    case MapMode::View:
    case MapMode::Draw: break;
    }
    if (index != m_current) {
        return m_markedOverlaps.contains(index) ? CardLook::Overlapping : CardLook::Normal;
    }
    return m_childList->SelectedRow() == CInfoListBox::kNoRow ? CardLook::Selected : CardLook::ParentOfSelectedRow;
}

void CInfoMapWnd::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    DrawBackground(painter, event->rect());
    if (m_mode == MapMode::Draw) {
        m_board->DrawPreview(painter);
    }
    DrawCards(painter, event->rect());
    if (m_bandAnchor) {
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter.setPen(Qt::black);
        painter.drawRect(QRect::span(*m_bandAnchor, m_pointer));
    }
}

void CInfoMapWnd::DrawBackground(QPainter& painter, const QRect& area) {
    const QRect map = m_view.MapRect();
    for (const QRect& beside : QRegion(area) - map) {
        painter.fillRect(beside, kBesideMap);
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, map.size() != kMapSize);
    painter.drawImage(map, m_background.Picture());
}

void CInfoMapWnd::DrawCards(QPainter& painter, const QRect& area) const {
    const bool blinkedOut = m_blinkPhase == kHiddenPhase;
    const auto layerOf = [](CardLook look) {
        return look == CardLook::Unavailable ? 0 : look == CardLook::Normal ? 1 : 2;
    };
    // Greyed cards lie at the bottom, and framed ones on top.
    for (int layer = 0; layer <= (blinkedOut ? 1 : 2); ++layer) {
        for (int index = 0; index < std::ssize(Cards()); ++index) {
            const CardLook look = LookOf(index);
            if (const QRect box = BoxOf(Cards()[index]); layerOf(look) == layer && box.intersects(area)) {
                m_painter.DrawOnMap(painter, Cards()[index], box, look);
            }
        }
    }
    if (m_pendingCard && !blinkedOut) {
        m_painter.DrawOnMap(painter, *m_pendingCard, BoxOf(*m_pendingCard), CardLook::Pending);
    }
}

}  // namespace kuralim::client
