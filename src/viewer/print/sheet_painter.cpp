#include "viewer/print/sheet_painter.h"

#include "base/format.h"
#include "devices/printer.h"
#include "page/scaling.h"
#include "pictures/qt_text.h"
#include "viewer/author.h"
#include "viewer/print/sheet_layout.h"

namespace kuralim::viewer {
namespace {

constexpr desktop::SheetLettering kLettering{.face = "ＭＳ 明朝", .smallPoints = 11};
constexpr int kHeaderLineGap = 20;
constexpr int kOneLine = Qt::TextSingleLine | Qt::TextDontClip;

}  // namespace

Sjis InformationLine(const NoteHeader& header, const PrintSettings& settings) {
    Sjis line;
    if (settings.sheet.name) {
        for (const Sjis& part : {header.Get(NoteField::Organisation), ClassText(header), header.Author()}) {
            line += part.empty() ? part : part + ' ';
        }
    }
    if (settings.sheet.date) {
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
      m_fonts(*painter.device(), kLettering),
      m_cells(LayOutCells(settings, m_fonts.Measures())) {
    m_options.scale =
        desktop::PageImageScale({kPageWidth, kPageHeight}, m_cells.front().size(), m_fonts.Measures().dpi);
    m_options.background = settings.sheet.background;
    m_painter.setRenderHint(QPainter::LosslessImageRendering);
}

bool SheetPainter::PrintPage(const std::vector<int>& pages) {
    m_painter.setPen(Qt::black);
    for (std::size_t cell = 0; cell < pages.size(); ++cell) {
        if (!DrawCell(m_cells[cell], pages[cell])) {
            return false;
        }
    }
    DrawPrintHeader();
    return true;
}

const QImage* SheetPainter::ImageOf(int pageIndex) {
    if (pageIndex != m_pageOfImage) {
        m_image = {};
        m_pageOfImage = -1;
        if (!desktop::HasMemoryToDrawPage(page::ScaledPage(m_options.scale))) {
            return nullptr;
        }
        page::RenderedPage rendered = m_renderer.Render(m_note.ReadPage(pageIndex).page, m_options);
        // A page without a picture it had no memory for would come out as if it were whole.
        if (rendered.fault == page::RenderFault::NoMemory) {
            return nullptr;
        }
        m_image = std::move(rendered.image);
        m_pageOfImage = pageIndex;
    }
    return &m_image;
}

bool SheetPainter::DrawCell(const QRect& cell, int pageIndex) {
    const QImage* image = ImageOf(pageIndex);
    if (image == nullptr || !desktop::HasMemoryForImage(*image) || !desktop::DrawPageImage(m_painter, cell, *image)) {
        return false;
    }
    if (m_settings.sheet.paperLargeEnough) {
        desktop::DrawFrame(m_painter, cell);
    }
    if (m_settings.sheet.pageNumbers) {
        m_painter.setFont(m_fonts.Bold());
        m_painter.drawText(PageNumberBand(m_settings, m_fonts.Measures(), cell), Qt::AlignCenter | kOneLine,
                           ToQt(Format("%dページ", pageIndex + 1)));
    }
    return true;
}

void SheetPainter::DrawPrintHeader() {
    const desktop::SheetMeasures& measures = m_fonts.Measures();
    QRect line(desktop::kSheetHeadingCorner, QSize(measures.paper.width(), measures.titleLine));
    m_painter.setFont(m_fonts.Small());
    m_painter.drawText(line, kOneLine, ToQt(InformationLine(m_note.Header(), m_settings)));
    if (m_settings.sheet.title) {
        line.translate(0, measures.smallLine + kHeaderLineGap);
        m_painter.setFont(m_fonts.Title());
        m_painter.drawText(line, kOneLine, ' ' + ToQt(m_note.Header().Title()));
    }
}

}  // namespace kuralim::viewer
