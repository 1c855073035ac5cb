#pragma once

#include <QSize>
#include <chrono>

#include "formats/note/note.h"
#include "pictures/png.h"

namespace kuralim::paint {

/// Where the editor's page and the client's drawing board differ. The defaults are the editor's.
struct PaintOptions {
    QSize size{kPageWidth, kPageHeight};
    /// Without an UndoImgMode setting.
    int undoLimit = 10;
    std::chrono::milliseconds sprayPeriod{10};

    /// The drawing is larger than its window. A drag beyond the window scrolls it instead of stopping at the page's
    /// edge, and stamps are fitted to the window instead of the page.
    bool scrolls = false;
    /// A floating picture's handle bands reach inside only when it is wider than both bands and this much more.
    int handleBandGap = 2;
    /// Resizing stops while the pointer is this near the screen's edge. With 0 it stops when the handle would leave
    /// the screen.
    int resizeScreenMargin = 0;
    /// The eraser's square is the mouse cursor itself, instead of being drawn over the page at its zoom.
    bool squareEraserCursor = false;
    /// Clicks made while a text was being laid are dropped.
    bool dropsClicksAfterText = false;

    /// Colours that the user redefines are kept in KRWRITE.INI.
    bool savesColors = true;
    /// The enlarged colour palette moves up when it would reach below the view.
    bool liftsEnlargedPalette = true;
    /// Japanese input is switched off when the text dialog closes.
    bool switchesInputMethod = true;
    /// KRWRITE.INI says which palettes show at the start; otherwise the tool palette does.
    bool palettesFromSettings = true;

    /// Without a ColorCompression setting.
    int colorCompression = pictures::kCompressToHighColor;
    /// Whether ColorCompression 16 reduces; 8 always does.
    bool reducesToHighColor = true;

    /// Whether the number-line styles are listed in the order of their texts.
    bool sortsScaleList = true;
    /// Graph papers may also be ".BUB" files.
    bool offersBubbles = false;
    /// The most values taken from MemLineMemoriLen.
    int markLengthCount = 5;

    static PaintOptions ForEditor() { return {}; }
    static PaintOptions ForClient();
};

inline PaintOptions PaintOptions::ForClient() {
    return {
        .size = {1565, 1112},
        .undoLimit = 3,
        .sprayPeriod = std::chrono::milliseconds(20),
        .scrolls = true,
        .handleBandGap = 0,
        .resizeScreenMargin = 20,
        .squareEraserCursor = true,
        .dropsClicksAfterText = true,
        .savesColors = false,
        .liftsEnlargedPalette = false,
        .switchesInputMethod = false,
        .palettesFromSettings = false,
        .colorCompression = pictures::kCompressToPalette,
        .reducesToHighColor = false,
        .sortsScaleList = false,
        .offersBubbles = true,
        .markLengthCount = 20,
    };
}

}  // namespace kuralim::paint
