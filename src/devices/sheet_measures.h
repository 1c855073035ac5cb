#pragma once

#include <QFont>
#include <QPoint>
#include <QSize>
#include <QString>

class QPaintDevice;

// What the viewer and batch printing lay their sheets out from, measured on the printer alike.

namespace kuralim::desktop {

/// Where the first line of a sheet's heading begins, in the printer's pixels.
inline constexpr QPoint kSheetHeadingCorner(6, 4);

/// The printable area of `paper`, which is what a printer's paint device covers.
QSize PrintableArea(const QPaintDevice& paper);

/// The face that a program prints the lines of its sheets in, and the size of the small lines above a title.
struct SheetLettering {
    /// In UTF-8.
    const char* face;
    int smallPoints = 10;
};

/// The printable area and the heights of the lines that the bands and headings of a sheet are made of, in the
/// printer's pixels.
struct SheetMeasures {
    QSize paper;
    /// The printer's vertical resolution.
    int dpi = 0;
    /// A line of 10 points, the unit of the bands above, between and below the page images.
    int bandLine = 0;
    /// One of the small lines above the title.
    int smallLine = 0;
    /// A bold line of 14 points, below a page alone on its sheet.
    int boldLine = 0;
    /// The title's line of 20 points.
    int titleLine = 0;
};

/// The fonts of a program's sheets on one printer, with their measures. `paper` outlives it.
class SheetFonts {
public:
    SheetFonts(const QPaintDevice& paper, const SheetLettering& lettering);

    /// `points` in the sheets' face.
    QFont OfPoints(int points, QFont::Weight weight = QFont::Medium) const;
    int LineHeight(const QFont& font) const;
    int Width(const QFont& font, const QString& text) const;

    const QFont& Band() const { return m_band; }
    const QFont& Small() const { return m_small; }
    const QFont& Bold() const { return m_bold; }
    /// Underlined.
    const QFont& Title() const { return m_title; }
    const SheetMeasures& Measures() const { return m_measures; }

private:
    const QPaintDevice& m_paper;
    SheetLettering m_lettering;
    QFont m_band;
    QFont m_small;
    QFont m_bold;
    QFont m_title;
    SheetMeasures m_measures;
};

}  // namespace kuralim::desktop
