#include "viewer/print/sheet_painter.h"

#include "base/format.h"
#include "desktop/devices/printer.h"
#include "page/fonts.h"
#include "pictures/qt_text.h"
#include "viewer/author.h"
#include "viewer/print/sheet_layout.h"

namespace kuralim::viewer {
namespace {

constexpr int kPlainPoints = 10;
constexpr int kSmallPoints = 11;
constexpr int kBoldPoints = 14;
constexpr int kTitlePoints = 20;
constexpr int kPointsPerInch = 72;
constexpr QPoint kHeaderCorner(6, 4);
constexpr int kHeaderLineGap = 20;
constexpr int kOneLine = Qt::TextSingleLine | Qt::TextDontClip;

}  // namespace

Sjis InformationLine(const NoteHeader& header, const PrintSettings& settings) {
    Sjis line;
    if (settings.name) {
        for (const Sjis& part : {header.Get(NoteField::Organisation), ClassText(header), header.Author()}) {
            line += part.empty() ? part : part + ' ';
        }
    }
    if (settings.date) {
        const LocalTime time = header.WrittenAt();
        line += Format("%ld年 %ld月%ld日 %ld時%ld分 作成", time.year, time.month, time.day, time.hour, time.minute);
    }
    return line;
}

SheetPainter::SheetPainter(QPainter& painter, const CNoteFile& note, const PrintSettings& settings,
                           page::RenderOptions options)
    : m_painter(painter),
      m_note(note),
      m_settings(settings),
      m_options(std::move(options)),
      m_smallFont(PrintFont(kSmallPoints, QFont::Medium)),
      m_boldFont(PrintFont(kBoldPoints, QFont::Bold)),
      m_titleFont(PrintFont(kTitlePoints, QFont::ExtraBold)) {
    m_titleFont.setUnderline(true);
    const QPaintDevice& device = *painter.device();
    m_measures = {.paper = {device.width(), device.height()},
                  .plainLine = LineHeight(PrintFont(kPlainPoints, QFont::Normal)),
                  .smallLine = LineHeight(m_smallFont),
                  .boldLine = LineHeight(m_boldFont),
                  .titleLine = LineHeight(m_titleFont)};
    m_cells = LayOutCells(settings, m_measures);
    m_options.scale = desktop::PageImageScale({kPageWidth, kPageHeight}, m_cells.front().size(), device.logicalDpiY());
    m_options.background = settings.background;
    m_painter.setRenderHint(QPainter::LosslessImageRendering);
}

void SheetPainter::PrintPage(const std::vector<int>& pages) {
    m_painter.setPen(Qt::black);
    for (std::size_t cell = 0; cell < pages.size(); ++cell) {
        DrawCell(m_cells[cell], pages[cell]);
    }
    DrawPrintHeader();
}

QFont SheetPainter::PrintFont(int points, QFont::Weight weight) const {
    QFont font = page::FontOfFace("ＭＳ 明朝", points * m_painter.device()->logicalDpiY() / kPointsPerInch);
    font.setWeight(weight);
    return font;
}

int SheetPainter::LineHeight(const QFont& font) const {
    return QFontMetrics(font, m_painter.device()).height();
}

const QImage& SheetPainter::ImageOf(int pageIndex) {
    if (pageIndex != m_pageOfImage) {
        m_image = {};
        m_image = m_renderer.Render(m_note.ReadPage(pageIndex).page, m_options).image;
        m_pageOfImage = pageIndex;
    }
    return m_image;
}

void SheetPainter::DrawCell(const QRect& cell, int pageIndex) {
    m_painter.drawImage(cell, ImageOf(pageIndex));
    if (m_settings.informationAllowed) {
        desktop::DrawFrame(m_painter, cell);
    }
    if (m_settings.pageNumbers) {
        m_painter.setFont(m_boldFont);
        m_painter.drawText(PageNumberBand(m_settings, m_measures, cell), Qt::AlignCenter | kOneLine,
                           ToQt(Format("%dページ", pageIndex + 1)));
    }
}

void SheetPainter::DrawPrintHeader() {
    QRect line(kHeaderCorner, QSize(m_painter.device()->width(), LineHeight(m_titleFont)));
    m_painter.setFont(m_smallFont);
    m_painter.drawText(line, kOneLine, ToQt(InformationLine(m_note.Header(), m_settings)));
    if (m_settings.title) {
        line.translate(0, LineHeight(m_smallFont) + kHeaderLineGap);
        m_painter.setFont(m_titleFont);
        m_painter.drawText(line, kOneLine, ' ' + ToQt(m_note.Header().Title()));
    }
}

}  // namespace kuralim::viewer
