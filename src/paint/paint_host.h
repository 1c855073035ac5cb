#pragma once

#include <QImage>
#include <QRect>

#include "base/profile.h"
#include "formats/desk_settings.h"
#include "formats/wording.h"
#include "pictures/color.h"

class QWidget;

namespace kuralim::paint {

using pictures::Color;

class UndoStore;

/// Where the drawing shows in its widget: the editor zooms it, the client scrolls it.
struct ViewMapping {
    double zoom = 1.0;
    /// The widget position of the drawing's top-left corner.
    QPoint origin;

    QPoint ToView(QPoint point) const;
    QRect ToView(const QRect& area) const;
    QPoint ViewPointToCanvas(QPoint point) const;
};

/// The answer of the stamp's picture chooser.
struct PictureChoice {
    enum class Kind { Cancelled, File, Scanner };

    Kind kind = Kind::Cancelled;
    Path file;
};

/// Why an option dialog cannot be confirmed yet.
enum class OptionFault { NoLineWidth, NoEraser, NoArrow, NoMarkKind, NoScale, NoSpray, NoFont, BadInterval, BadLength };

/// What the paint tools need of the program that they draw in.
class PaintHost {
public:
    virtual ~PaintHost() = default;

    /// The RGB32 image that the tools draw into. Its size is that of the page.
    virtual QImage& Drawing() = 0;
    /// What the eraser leaves, and a selection that is moved away.
    virtual Color BackColor() const = 0;
    virtual UndoStore& UndoImages() = 0;

    /// The widget that shows the drawing. Its window owns the palettes and dialogs.
    virtual QWidget& CanvasWidget() = 0;
    virtual ViewMapping Mapping() const = 0;
    /// Asks for an area of the widget to be painted again.
    virtual void Invalidate(const QRect& viewArea);
    /// Scrolls the view and gives how far it really moved.
    virtual QPoint ScrollBy(QPoint distance);

    virtual void UndoAvailable(bool available) = 0;
    virtual void ColorPaletteShown(bool shown) = 0;

    virtual PictureChoice ChoosePicture() = 0;
    /// The program's one-button message box.
    virtual void ShowMessage(const Sjis& text) = 0;
    /// Tells the user to drag a range first.
    virtual void ShowRangeHint() = 0;
    virtual const Wording& Words() const = 0;
    /// Unless overridden, the two general messages of Words().
    virtual Sjis FaultText(OptionFault fault) const;

    /// KRDESKCL.INI, as the program has it.
    virtual const DeskSettingsSource& Desk() const = 0;
    /// What this PC remembers for its last user: KRWRITE.INI in TEMP.
    virtual Profile OwnSettings() const;
};

}  // namespace kuralim::paint
