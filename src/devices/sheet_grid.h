#pragma once

#include <QRect>
#include <vector>

#include "devices/print_controls.h"
#include "devices/sheet_measures.h"

namespace kuralim::desktop {

/// Both side margins of a sheet together, and the room between two columns of images.
inline constexpr int kSheetMargin = 12;

/// The room above the first row of images, between two rows and below the last one.
struct SheetBands {
    int top = 0;
    int gap = 0;
    int bottom = 0;
};

/// Counted in 10-point lines: six above and two between the rows, or with `roomyRows` four above and three between;
/// three below. Paper too small for bands keeps only the room between the rows.
SheetBands BandsOf(const SheetMeasures& measures, bool roomyRows, bool paperLargeEnough);

/// The two small lines and the title above the images.
int HeadingHeight(const SheetMeasures& measures);

/// Where the page images of a printed sheet go, for the viewer and for batch printing alike. All in the printer's
/// pixels, with integer arithmetic that truncates.
struct SheetGridSpec {
    /// How a lone image stands on its sheet.
    enum class Alone {
        /// Shrunk to fit between the top and bottom bands and centred there.
        BetweenBands,
        /// As large as `fullPage`, centred on the paper but never above the top band.
        OnPaper,
    };

    /// How several images stand on their sheet.
    enum class Several {
        /// Each centred in an equal share of the paper's width, which on wide paper keeps half a margin at each
        /// side; the rows follow each other at the height that they share.
        Shared,
        /// Following each other down the sheet at their own height. The first column is centred in the left part
        /// of the paper (less the margins, on wide paper), each further one in its part of the paper less the
        /// margins, half a margin right of the one before.
        Cells,
    };

    SheetLayout layout = SheetLayout::OneLandscape;
    /// The part of the paper that can be printed on.
    QSize paper;
    /// The image of a page alone on the sheet (FullPageImage), which gives every smaller one its shape.
    QSize fullPage;
    /// Above the first row, between two rows and below the last one.
    int top = 0;
    int gap = 0;
    int bottom = 0;
    /// Several images fill each row before the next one; otherwise they run down the left column, then the right.
    bool acrossRows = false;
    Alone alone = Alone::BetweenBands;
    Several several = Several::Shared;
};

/// The places of the images in the order they are filled: as many as the layout puts on a sheet. Several images share
/// the height between the bands, less room for the frames of upright rows, and two columns with their margins fit
/// the paper's width.
std::vector<QRect> LayOutSheet(const SheetGridSpec& spec);

/// A page alone on the paper: as high as the paper less the heading, a bold line and a margin (all of the paper when it
/// is too small for them), and `margin` narrower than the page's shape gives; on paper too narrow for that, as wide
/// as the paper less `margin`.
QSize FullPageImage(const SheetMeasures& measures, bool paperLargeEnough, int margin);

}  // namespace kuralim::desktop
