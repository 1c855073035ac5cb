#include "printing/sheets/sheet_painter.h"

#include <QPainter>

#include "devices/printer.h"
#include "formats/note/note.h"
#include "pictures/qt_text.h"

namespace kuralim::printing {
namespace {

constexpr desktop::SheetLettering kLettering{.face = "ＭＳ ゴシック"};
constexpr int kLargestFittedPoints = 12;
constexpr int kSmallestFittedPoints = 4;
/// Two lines and their spacing fill the band below an image.
constexpr double kLineShareOfBand = 0.37;

/// Shortens a text that would run into its neighbour.
void DrawLine(QPainter& painter, const QRect& room, Qt::Alignment alignment, const Sjis& text) {
    const QString shown = painter.fontMetrics().elidedText(ToQt(text), Qt::ElideRight, room.width());
    painter.drawText(room, static_cast<int>(alignment) | Qt::TextSingleLine | Qt::TextDontClip, shown);
}

}  // namespace

SheetPainter::SheetPainter(const QPaintDevice& paper, const PrintSettings& settings)
    : m_drawsFrames(settings.sheet.paperLargeEnough),
      m_fonts(paper, kLettering),
      m_grid(settings, m_fonts.Measures()),
      m_captionFont(settings.StartsSheetPerNote() ? m_fonts.Small() : FittedFont()) {}

double SheetPainter::PageScale() const {
    return desktop::PageImageScale({kPageWidth, kPageHeight}, m_grid.ImageSize(), m_fonts.Measures().dpi);
}

bool SheetPainter::DrawImage(QPainter& painter, int slot, const QImage& image) const {
    painter.setRenderHint(QPainter::LosslessImageRendering);
    if (!desktop::HasMemoryForImage(image) || !desktop::DrawPageImage(painter, m_grid.Slot(slot), image)) {
        return false;
    }
    if (m_drawsFrames) {
        // As drawRect would: along the outside of the right and bottom edges.
        desktop::DrawFrame(painter, m_grid.Slot(slot).adjusted(0, 0, 1, 1));
    }
    return true;
}

void SheetPainter::DrawCaption(QPainter& painter, int slot, const PageCaption& caption) const {
    const QRect image = m_grid.Slot(slot);
    const int height = m_fonts.LineHeight(m_captionFont);
    const QRect line(image.left(), image.top() + image.height() + height / 2, image.width(), height);
    painter.setFont(m_captionFont);
    DrawLine(painter, line, Qt::AlignHCenter, caption.first);
    DrawLine(painter, line.translated(0, height), Qt::AlignHCenter, caption.second);
}

void SheetPainter::DrawHeading(QPainter& painter, const SheetHeading& heading) const {
    const desktop::SheetMeasures& measures = m_fonts.Measures();
    const QPoint corner = desktop::kSheetHeadingCorner;
    QRect line(corner, QSize(measures.paper.width() - 2 * corner.x(), measures.titleLine));
    if (heading.hasSmallLines) {
        painter.setFont(m_fonts.Small());
        for (const Sjis& text : {heading.authorLine, heading.recordLine}) {
            DrawLine(painter, line, Qt::AlignLeft, text);
            line.translate(0, measures.smallLine * 3 / 2);
        }
    }
    painter.setFont(m_fonts.Title());
    const int numberWidth = painter.fontMetrics().horizontalAdvance(' ' + ToQt(heading.sheetNumber));
    // The blank before a title keeps it off the edge; the underline begins with the title itself.
    const Sjis title = heading.title.TrimmedLeft(" ");
    const int indent = painter.fontMetrics().horizontalAdvance(QString(heading.title.size() - title.size(), ' '));
    DrawLine(painter, line.adjusted(indent, 0, -numberWidth, 0), Qt::AlignLeft, title);
    DrawLine(painter, line, Qt::AlignRight, heading.sheetNumber);
}

QFont SheetPainter::FittedFont() const {
    for (int points = kLargestFittedPoints; points > kSmallestFittedPoints; --points) {
        const QFont font = m_fonts.OfPoints(points);
        if (m_fonts.Width(font, "999.999 タイトル名１９文字印刷できるかかくにん") <= m_grid.ImageSize().width() &&
            m_fonts.LineHeight(font) <= kLineShareOfBand * m_grid.CaptionBand()) {
            return font;
        }
    }
    return m_fonts.OfPoints(kSmallestFittedPoints);
}

}  // namespace kuralim::printing
