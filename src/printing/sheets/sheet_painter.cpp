#include "printing/sheets/sheet_painter.h"

#include <QPainter>

#include "desktop/devices/printer.h"
#include "formats/note/note.h"
#include "page/fonts.h"
#include "pictures/qt_text.h"

namespace kuralim::printing {
namespace {

constexpr int kSmallPoints = 10;
constexpr int kLabelPoints = 14;
constexpr int kHeadingPoints = 20;
constexpr int kLargestFittedPoints = 12;
constexpr int kSmallestFittedPoints = 4;
constexpr double kPointsPerInch = 72;
/// Two lines and their spacing fill the band below an image.
constexpr double kLineShareOfBand = 0.37;
constexpr QPoint kHeadingCorner(6, 4);

/// Shortens a text that would run into its neighbour.
void DrawLine(QPainter& painter, const QRect& room, Qt::Alignment alignment, const Sjis& text) {
    const QString shown = painter.fontMetrics().elidedText(ToQt(text), Qt::ElideRight, room.width());
    painter.drawText(room, static_cast<int>(alignment) | Qt::TextSingleLine | Qt::TextDontClip, shown);
}

}  // namespace

SheetPainter::SheetPainter(const QPaintDevice& paper, const PrintSettings& settings)
    : m_paper(paper),
      m_drawsFrames(settings.paperLargeEnough),
      m_smallFont(PrinterFont(kSmallPoints)),
      m_headingFont(PrinterFont(kHeadingPoints, QFont::ExtraBold)),
      m_grid(settings, {.paper = {paper.width(), paper.height()},
                        .smallLine = LineHeight(m_smallFont),
                        .labelLine = LineHeight(PrinterFont(kLabelPoints, QFont::Bold)),
                        .headingLine = LineHeight(m_headingFont)}),
      m_captionFont(settings.StartsSheetPerNote() ? m_smallFont : FittedFont()) {
    m_headingFont.setUnderline(true);
}

double SheetPainter::PageScale() const {
    return desktop::PageImageScale({kPageWidth, kPageHeight}, m_grid.ImageSize(), m_paper.logicalDpiY());
}

void SheetPainter::DrawImage(QPainter& painter, int slot, const QImage& image) const {
    painter.setRenderHint(QPainter::LosslessImageRendering);
    painter.drawImage(m_grid.Slot(slot), image);
    if (m_drawsFrames) {
        // As drawRect would: along the outside of the right and bottom edges.
        desktop::DrawFrame(painter, m_grid.Slot(slot).adjusted(0, 0, 1, 1));
    }
}

void SheetPainter::DrawCaption(QPainter& painter, int slot, const PageCaption& caption) const {
    const QRect image = m_grid.Slot(slot);
    const int height = LineHeight(m_captionFont);
    const QRect line(image.left(), image.top() + image.height() + height / 2, image.width(), height);
    painter.setFont(m_captionFont);
    DrawLine(painter, line, Qt::AlignHCenter, caption.first);
    DrawLine(painter, line.translated(0, height), Qt::AlignHCenter, caption.second);
}

void SheetPainter::DrawHeading(QPainter& painter, const SheetHeading& heading) const {
    QRect line(kHeadingCorner, QSize(m_paper.width() - 2 * kHeadingCorner.x(), LineHeight(m_headingFont)));
    if (heading.hasSmallLines) {
        painter.setFont(m_smallFont);
        for (const Sjis& text : {heading.authorLine, heading.recordLine}) {
            DrawLine(painter, line, Qt::AlignLeft, text);
            line.translate(0, LineHeight(m_smallFont) * 3 / 2);
        }
    }
    painter.setFont(m_headingFont);
    const int numberWidth = painter.fontMetrics().horizontalAdvance(' ' + ToQt(heading.sheetNumber));
    // The blank before a title keeps it off the edge; the underline begins with the title itself.
    const Sjis title = heading.title.TrimmedLeft(" ");
    const int indent = painter.fontMetrics().horizontalAdvance(QString(heading.title.size() - title.size(), ' '));
    DrawLine(painter, line.adjusted(indent, 0, -numberWidth, 0), Qt::AlignLeft, title);
    DrawLine(painter, line, Qt::AlignRight, heading.sheetNumber);
}

QFont SheetPainter::PrinterFont(int points, QFont::Weight weight) const {
    QFont font = page::FontOfFace("ＭＳ ゴシック", qRound(points * m_paper.logicalDpiY() / kPointsPerInch));
    font.setWeight(weight);
    return font;
}

int SheetPainter::LineHeight(const QFont& font) const {
    return QFontMetrics(font, &m_paper).height();
}

QFont SheetPainter::FittedFont() const {
    for (int points = kLargestFittedPoints; points > kSmallestFittedPoints; --points) {
        const QFontMetrics metrics(PrinterFont(points), &m_paper);
        if (metrics.horizontalAdvance("999.999 タイトル名１９文字印刷できるかかくにん") <= m_grid.ImageSize().width() &&
            metrics.height() <= kLineShareOfBand * m_grid.CaptionBand()) {
            return PrinterFont(points);
        }
    }
    return PrinterFont(kSmallestFittedPoints);
}

}  // namespace kuralim::printing
