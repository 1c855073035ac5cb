#pragma once

#include <QPoint>
#include <functional>
#include <memory>

class QPainter;
class QWidget;

// How the information map hands its picture to the drawing board.
namespace kuralim::client {

class MapBackground;
class OpenDatabase;
struct ClientState;

/// What the map lends to the board. All of it outlives the board.
struct DrawingSurface {
    ClientState& state;
    OpenDatabase& database;
    MapBackground& background;
    /// Shows the picture at its actual size while the board draws.
    QWidget& widget;
    /// Where the picture's corner lies in the widget.
    std::function<QPoint()> origin;
    /// Gives how far the map really scrolled.
    std::function<QPoint(QPoint distance)> scrollBy;
    /// The user has finished, and the picture is either saved or as it was before.
    std::function<void()> drawingEnded;
};

class DrawingBoard {
public:
    virtual ~DrawingBoard() = default;

    /// The buttons that replace the map's own while drawing. Asked once; the caller owns them.
    virtual QWidget* NewBar() = 0;
    /// From now until `drawingEnded` the board takes the widget's mouse events and dropped files.
    virtual void BeginDrawing() = 0;
    virtual void OnKeyDown(int key, Qt::KeyboardModifiers modifiers) = 0;
    /// Rubber bands and handles.
    virtual void DrawPreview(QPainter& painter) const = 0;
};

using DrawingBoardFactory = std::function<std::unique_ptr<DrawingBoard>(const DrawingSurface& surface)>;

}  // namespace kuralim::client
