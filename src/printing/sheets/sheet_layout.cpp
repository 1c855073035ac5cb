#include "printing/sheets/sheet_layout.h"

#include "formats/note/note.h"

namespace kuralim::printing {
namespace {

/// Both side margins together.
constexpr int kMargin = 12;
/// Room for the frames of a column of images on an upright sheet.
constexpr int kFrameAllowance = 4;

/// The largest image that the paper takes, which gives every smaller one its proportions.
QSize FullPageSize(const PrintSettings& settings, const SheetMeasures& measures) {
    const int captions = 2 * measures.smallLine + measures.headingLine + measures.labelLine + kMargin;
    const int height = measures.paper.height() - (settings.paperLargeEnough ? captions : 0);
    const int width = height * kPageWidth / kPageHeight - kMargin;
    const int paperWidth = measures.paper.width();
    const QSize size = width > paperWidth ? QSize(paperWidth - kMargin, paperWidth * kPageHeight / kPageWidth - 2)
                                          : QSize(width, height);
    return size.expandedTo({1, 1});
}

}  // namespace

SheetGrid::SheetGrid(const PrintSettings& settings, const SheetMeasures& measures)
    : m_paper(measures.paper),
      m_columns(desktop::GridOf(settings.layout).width()),
      m_rows(desktop::GridOf(settings.layout).height()),
      m_captionBand((settings.StartsSheetPerNote() ? 2 : 3) * measures.smallLine) {
    if (settings.paperLargeEnough) {
        m_top = (settings.StartsSheetPerNote() ? 6 : 4) * measures.smallLine;
        m_bottom = 3 * measures.smallLine;
    }
    m_image = ComputeImageSize(FullPageSize(settings, measures)).expandedTo({1, 1});
}

int SheetGrid::RowHeight() const {
    const int frames = m_rows > 1 && !IsLandscape() ? kFrameAllowance : 0;
    return (BodyHeight() - (m_rows - 1) * m_captionBand - frames) / m_rows;
}

QSize SheetGrid::ComputeImageSize(QSize fullPage) const {
    QSize size = fullPage;
    if (m_rows > 1 || size.height() > RowHeight()) {
        size = {fullPage.width() * RowHeight() / fullPage.height(), RowHeight()};
    }
    const int columnWidth = (m_paper.width() - kMargin) / m_columns;
    if (size.width() > columnWidth) {
        size = {columnWidth, columnWidth * fullPage.height() / fullPage.width()};
    }
    return size;
}

QRect SheetGrid::Slot(int index) const {
    const int sideMargin = m_columns > 1 && IsLandscape() ? kMargin / 2 : 0;
    const int columnWidth = (m_paper.width() - 2 * sideMargin) / m_columns;
    const int left = sideMargin + index / m_rows * columnWidth + (columnWidth - m_image.width()) / 2;
    const int top =
        m_rows == 1 ? (BodyHeight() - m_image.height()) / 2 : index % m_rows * (RowHeight() + m_captionBand);
    return {QPoint(left, m_top + top), m_image};
}

}  // namespace kuralim::printing
