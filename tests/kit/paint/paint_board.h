#pragma once

#include <functional>

#include <QPainter>
#include <QWidget>

#include "base/places.h"
#include "formats/desk_settings.h"
#include "formats/message_catalog.h"
#include "paint/canvas.h"
#include "paint/undo_store.h"

namespace kuralim::kit {

/// The least window that can host the paint tools. Its settings are KRDESKCL.INI in the program folder.
class PaintBoard : public QWidget, public paint::PaintHost {
public:
    explicit PaintBoard(const paint::PaintOptions& options = {})
        : drawing(options.size, QImage::Format_RGB32), canvas(*this, options) {
        drawing.fill(Qt::white);
        setFixedSize(618, 395);
    }

    /// Drags through `points`, given in pixels of the widget.
    void Drag(std::initializer_list<QPoint> points, Qt::KeyboardModifiers keys = {},
              Qt::MouseButton button = Qt::LeftButton) {
        canvas.OnButtonDown(button, *points.begin(), keys);
        for (const QPoint point : std::span(points).subspan(1)) {
            canvas.OnMouseMove(point, keys);
        }
        canvas.OnButtonUp(*std::prev(points.end()));
    }

    QImage& Drawing() override { return drawing; }
    paint::Color BackColor() const override { return backColor; }
    paint::UndoStore& UndoImages() override { return undoImages; }
    QWidget& CanvasWidget() override { return *this; }
    paint::ViewMapping Mapping() const override { return mapping; }
    QPoint ScrollBy(QPoint distance) override {
        mapping.origin -= distance;
        update();
        return distance;
    }
    void UndoAvailable(bool available) override { canUndo = available; }
    void ColorPaletteShown(bool) override {}
    paint::PictureChoice ChoosePicture() override {
        if (whileChoosing) {
            whileChoosing();
        }
        return choice;
    }
    void ShowMessage(const Sjis& text) override { messages.push_back(text); }
    void ShowRangeHint() override { ShowMessage(words.Text(MessageId::DragRangeFirst)); }
    const Wording& Words() const override { return words; }
    const DeskSettingsSource& Desk() const override { return desk; }
    /// KRDESKCL.INI, which the tools read as they go.
    Profile Settings() const { return desk.File(); }

    const DeskSettingsSource desk{Profile(ProgramFolder() / "KRDESKCL.INI")};
    QImage drawing;
    paint::Color backColor = pictures::kWhite;
    paint::ViewMapping mapping;
    paint::MemoryUndoStore undoImages;
    bool canUndo = false;
    paint::PictureChoice choice;
    /// Runs as the chooser would be on screen.
    std::function<void()> whileChoosing;
    std::vector<Sjis> messages;
    CMessageCatalog words{WordingLevel::Elementary};
    paint::CPaintCanvas canvas;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(mapping.ToView(drawing.rect()), drawing);
        canvas.DrawOverlay(painter);
    }
};

}  // namespace kuralim::kit
