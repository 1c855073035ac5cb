#pragma once

#include <QAbstractScrollArea>
#include <QTimer>

#include "client/databases/adding/record_upload.h"
#include "client/databases/map_screen.h"
#include "client/map/arranging.h"
#include "client/map/background.h"
#include "client/map/card_painter.h"
#include "client/map/drawing_board.h"
#include "client/map/map_data.h"
#include "client/map/viewport.h"

namespace kuralim::client {

class CInfoBalloonDlg;
class CInfoListBox;

/// Every step begins and ends in `View`.
enum class MapMode { View, Move, Place, ChooseParent, Draw };

/// The canvas of the information map: the picture, the cards on it, and the children of the current card.
///
/// map_window.cpp shows them, map_input.cpp has mouse and keys, and map_steps.cpp what the screen's buttons start.
class CInfoMapWnd : public QAbstractScrollArea {
public:
    CInfoMapWnd(const MapHost& host, const DrawingBoardFactory& makeBoard);
    ~CInfoMapWnd() override;

    /// Called whenever one of the answers below may have changed.
    std::function<void()> onStateChanged;

    MapMode Mode() const { return m_mode; }
    const MapViewport& View() const { return m_view; }
    const std::vector<CInfoMapCard>& Cards() const { return m_data.Cards(); }
    bool ChildrenShown() const { return !m_children.empty(); }
    int OverlapCount() const { return static_cast<int>(Overlapping().size()); }
    /// The selected child, or else the current card, or null.
    const CInfoCard* CurrentCard() const;
    /// Null when this program cannot draw.
    DrawingBoard* Board() const { return m_board.get(); }

    void Open(EntryNumber entry);
    void Close();
    void ShowAll();
    void ZoomIn();
    void ZoomOut();
    void ToggleChildList();

    void AddInformation();
    void StartMove();
    void Arrange();
    void ChooseStyle();
    void StartDrawing();
    /// Confirms the step under way; without one it opens the current entry.
    void Decide();
    void Cancel();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    static constexpr int kNoCard = MapData::kNoCard;

    // Showing.
    CInfoListBox* NewChildList();
    void LoadRecords();
    void ShowChildList(std::vector<CInfoCardRow> children);
    void SelectChild(int minor);
    void PlaceChildList();
    void SetCurrent(int index);
    void ApplyView();
    QPoint ScrollBy(QPoint distance);
    void Redraw();
    QRect BoxOf(const CInfoMapCard& card) const;
    std::vector<QPoint> Corners() const;
    std::set<int> Overlapping() const;
    CardLook LookOf(int index) const;
    void DrawBackground(QPainter& painter, const QRect& area);
    void DrawCards(QPainter& painter, const QRect& area) const;

    // Mouse and keys.
    int CardAt(QPoint point) const;
    bool MayChoose(int index) const;
    bool UseIcons(QPoint point);
    void PressCard(int index, QPoint point, Qt::KeyboardModifiers keys);
    void PressEmptyMap(QPoint point, Qt::KeyboardModifiers keys);
    void Hover(const QMouseEvent& event);
    std::vector<CInfoMapCard*> MovableCards();
    void StartDrag(QPoint point);
    void AutoScroll();
    void SelectInBand();
    void EndGesture();
    void ChooseNextCard(int direction);
    bool Nudge(QPoint direction);

    // Steps.
    void SetMode(MapMode mode);
    void RestartBlinking();
    void OpenInViewer();
    void WritePositions();
    bool ConfirmAdding(const Sjis& question);
    void FileParent();
    void FileChild();
    void ShowNoParentChosen();
    void FinishDrawing();

    MapHost m_host;
    MapData m_data;
    MapBackground m_background;
    MapViewport m_view;
    CardPainter m_painter;
    MapMode m_mode = MapMode::View;
    int m_current = kNoCard;

    /// Of the current card, while they are shown.
    std::vector<CInfoCardRow> m_children;
    CInfoListBox* m_childList;
    CInfoBalloonDlg* m_balloon;

    /// The cards to move.
    std::set<int> m_selection;
    /// The entry being added, and its card if it is a parent.
    RecordUploadRequest m_request;
    std::optional<CInfoMapCard> m_pendingCard;
    /// While a question about the chosen parent or about the overlapping cards is open.
    bool m_confirmsParent = false;
    std::set<int> m_markedOverlaps;
    QTimer m_blinkTimer;
    int m_blinkPhase = 0;

    // At most one of these three gestures is under way.
    std::optional<CardDrag> m_drag;
    std::optional<QPoint> m_bandAnchor;
    bool m_panning = false;
    QPoint m_pointer;
    QTimer m_autoScrollTimer;

    MapViewport m_viewBeforeDrawing;
    std::unique_ptr<DrawingBoard> m_board;
};

}  // namespace kuralim::client
