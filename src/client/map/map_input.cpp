#include <QGuiApplication>
#include <QMouseEvent>

#include "client/map/balloon.h"
#include "client/map/map_window.h"
#include "desktop/look.h"

namespace kuralim::client {
namespace {

constexpr std::chrono::milliseconds kAutoScrollPeriod{256};
/// How near the window's edges dragged cards make the map scroll, and by how many map units.
constexpr QPoint kAutoScrollZone{75, 50};
constexpr QPoint kAutoScrollStep{48, 32};
constexpr int kNudge = 10;

QCursor HandCursor(bool grabbing) {
    return QCursor(desktop::PicturePixmap(grabbing ? "map/hand_closed" : "map/hand_open", {32, 32}));
}

int EdgeDirection(int position, int extent, int zone) {
    return position < zone ? -1 : position > extent - zone ? 1 : 0;
}

QPoint Confined(QPoint point, const QRect& area) {
    return {std::min(std::max(point.x(), area.left()), area.right()),
            std::min(std::max(point.y(), area.top()), area.bottom())};
}

QPoint ArrowDirection(int key) {
    return {(key == Qt::Key_Right) - (key == Qt::Key_Left), (key == Qt::Key_Down) - (key == Qt::Key_Up)};
}

}  // namespace

bool CInfoMapWnd::MayChoose(int index) const {
    return m_mode != MapMode::Place && (m_mode != MapMode::Move || Cards()[index].IsOwned());
}

/// The topmost card there that can be chosen in this step.
int CInfoMapWnd::CardAt(QPoint point) const {
    const auto isHit = [&](int index) { return MayChoose(index) && BoxOf(Cards()[index]).contains(point); };
    if (m_current != kNoCard && isHit(m_current)) {
        return m_current;
    }
    int index = static_cast<int>(Cards().size()) - 1;
    while (index != kNoCard && !isHit(index)) {
        --index;
    }
    return index;
}

bool CInfoMapWnd::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Leave) {
        m_balloon->HideBalloon();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void CInfoMapWnd::mousePressEvent(QMouseEvent* event) {
    m_balloon->HideBalloon();
    if (event->button() != Qt::LeftButton) {
        return;
    }
    m_pointer = event->pos();
    if (m_pendingCard && BoxOf(*m_pendingCard).contains(m_pointer)) {
        StartDrag(m_pointer);
    } else if (const int index = CardAt(m_pointer); index != kNoCard) {
        PressCard(index, m_pointer, event->modifiers());
    } else {
        PressEmptyMap(m_pointer, event->modifiers());
    }
    RestartBlinking();
    Redraw();
}

void CInfoMapWnd::mouseDoubleClickEvent(QMouseEvent* event) {
    const bool onCurrent = m_current != kNoCard && CardAt(event->pos()) == m_current;
    if (m_mode != MapMode::View || event->button() != Qt::LeftButton || !onCurrent) {
        mousePressEvent(event);
    } else if (!UseIcons(event->pos())) {
        OpenInViewer();
    }
}

/// True when `point` lies on the current card's bookmark mark or child icon.
bool CInfoMapWnd::UseIcons(QPoint point) {
    CInfoMapCard& card = m_data.Cards()[m_current];
    if (m_painter.BookmarkBox(BoxOf(card)).contains(point)) {
        m_data.ToggleBookmark(card);
        viewport()->update();
    } else if (m_painter.ChildIconBox(BoxOf(card)).contains(point)) {
        ToggleChildList();
    } else {
        return false;
    }
    return true;
}

void CInfoMapWnd::PressCard(int index, QPoint point, Qt::KeyboardModifiers keys) {
    SetCurrent(index);
    if (m_mode == MapMode::View) {
        UseIcons(point);
    } else if (m_mode == MapMode::Move) {
        const bool adds = keys.testFlag(Qt::ControlModifier);
        if (adds && m_selection.erase(index) != 0) {
            m_current = kNoCard;
        } else if (adds || m_selection.contains(index)) {
            m_selection.insert(index);
        } else {
            m_selection = {index};
        }
        StartDrag(point);
    }
}

void CInfoMapWnd::PressEmptyMap(QPoint point, Qt::KeyboardModifiers keys) {
    if (m_mode == MapMode::View || keys.testFlag(Qt::ControlModifier)) {
        m_panning = !m_view.ScrollLimit().isNull();
        viewport()->setCursor(HandCursor(m_panning));
    } else if (m_mode == MapMode::Move) {
        if (!keys.testFlag(Qt::ShiftModifier)) {
            m_selection.clear();
            m_current = kNoCard;
        }
        m_bandAnchor = point;
    } else if (m_mode == MapMode::ChooseParent) {
        ShowNoParentChosen();
    }
}

std::vector<CInfoMapCard*> CInfoMapWnd::MovableCards() {
    std::vector<CInfoMapCard*> cards;
    for (const int index : m_selection) {
        cards.push_back(&m_data.Cards()[index]);
    }
    if (m_pendingCard) {
        cards.push_back(&*m_pendingCard);
    }
    return cards;
}

void CInfoMapWnd::StartDrag(QPoint point) {
    m_drag.emplace(MovableCards(), m_painter.CardSize(), m_view, point);
    viewport()->setCursor(HandCursor(true));
}

void CInfoMapWnd::mouseMoveEvent(QMouseEvent* event) {
    const QPoint before = std::exchange(m_pointer, Confined(event->pos(), m_view.ClientRect() & m_view.MapRect()));
    if (m_panning) {
        ScrollBy(before - m_pointer);
    } else if (m_drag) {
        m_drag->MoveTo(m_pointer, event->modifiers().testFlag(Qt::ControlModifier));
        if (!m_autoScrollTimer.isActive()) {
            m_autoScrollTimer.start(kAutoScrollPeriod);
        }
        viewport()->update();
    } else if (m_bandAnchor) {
        viewport()->update();
    } else if (event->buttons() == Qt::NoButton) {
        Hover(*event);
    }
}

void CInfoMapWnd::Hover(const QMouseEvent& event) {
    const int index = CardAt(event.pos());
    bool grabs = index == kNoCard;
    if (m_mode != MapMode::View) {
        grabs = m_pendingCard ? BoxOf(*m_pendingCard).contains(event.pos()) : m_mode == MapMode::Move && !grabs;
    }
    viewport()->setCursor(grabs ? HandCursor(false) : Qt::ArrowCursor);
    m_balloon->ShowFor(event.globalPosition().toPoint(), index == kNoCard ? nullptr : &Cards()[index]);
}

void CInfoMapWnd::AutoScroll() {
    const QSize client = m_view.ClientRect().size();
    const QPoint step(EdgeDirection(m_pointer.x(), client.width(), kAutoScrollZone.x()) * kAutoScrollStep.x(),
                      EdgeDirection(m_pointer.y(), client.height(), kAutoScrollZone.y()) * kAutoScrollStep.y());
    if (ScrollBy(step).isNull()) {
        m_autoScrollTimer.stop();
    } else {
        m_drag->MoveTo(m_pointer, QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
    }
}

void CInfoMapWnd::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (m_bandAnchor) {
        SelectInBand();
    }
    if (m_drag || m_panning) {
        viewport()->setCursor(HandCursor(false));
    }
    EndGesture();
    RestartBlinking();
    viewport()->update();
}

void CInfoMapWnd::SelectInBand() {
    const QRect band = QRect::span(*m_bandAnchor, m_pointer);
    for (int index = 0; index < std::ssize(Cards()); ++index) {
        if (MayChoose(index) && BoxOf(Cards()[index]).intersects(band) && m_selection.insert(index).second) {
            m_current = index;
        }
    }
}

void CInfoMapWnd::EndGesture() {
    m_autoScrollTimer.stop();
    m_drag.reset();
    m_bandAnchor.reset();
    m_panning = false;
}

void CInfoMapWnd::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (m_mode == MapMode::Draw) {
        m_board->OnKeyDown(key, event->modifiers());
    } else if (key == Qt::Key_Space) {
        ChooseNextCard(event->modifiers().testFlag(Qt::ShiftModifier) ? -1 : 1);
    } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !event->isAutoRepeat()) {
        Decide();
    } else if (!Nudge(ArrowDirection(key))) {
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void CInfoMapWnd::ChooseNextCard(int direction) {
    const int count = static_cast<int>(Cards().size());
    const int from = m_current == kNoCard && direction < 0 ? count : m_current;
    for (int step = 1; step <= count; ++step) {
        const int index = (from + direction * step + count) % count;
        if (!MayChoose(index)) {
            continue;
        }
        SetCurrent(index);
        if (m_mode == MapMode::Move) {
            m_selection = {index};
        }
        if (!m_view.ClientRect().contains(BoxOf(Cards()[index]))) {
            ScrollBy(Cards()[index].position - m_view.VisibleMap().center());
        }
        RestartBlinking();
        Redraw();
        return;
    }
}

bool CInfoMapWnd::Nudge(QPoint direction) {
    const std::vector<CInfoMapCard*> cards = MovableCards();
    if (direction.isNull() || cards.empty()) {
        return false;
    }
    CardDrag(cards, m_painter.CardSize(), m_view, {}).MoveTo(direction * kNudge, false);
    RestartBlinking();
    viewport()->update();
    return true;
}

}  // namespace kuralim::client
