#pragma once

#include <QFont>
#include <QPainter>

#include "devices/sheet_measures.h"
#include "viewer/note_file.h"
#include "viewer/print/print_settings.h"
#include "viewer/print/sheet_layout.h"

namespace kuralim::viewer {

/// The line above the title: who wrote the note and when, as far as the settings ask for it.
Sjis InformationLine(const NoteHeader& header, const PrintSettings& settings);

/// Draws the sheets of one print job.
class SheetPainter {
public:
    SheetPainter(QPainter& painter, const CNoteFile& note, const PrintSettings& settings, page::RenderOptions options);

    /// Draws these pages, counted from 0, into the cells of the current sheet. A damaged page prints as far as it goes.
    /// False where the job has no memory for a page's image, which it is then to abandon.
    bool PrintPage(const std::vector<int>& pages);

    /// Where the pages of a sheet go, in the order in which they are filled.
    const std::vector<QRect>& Cells() const { return m_cells; }

private:
    /// Null where there is no memory to draw the page whole and take it into the job.
    const QImage* ImageOf(int pageIndex);
    bool DrawCell(const QRect& cell, int pageIndex);
    void DrawPrintHeader();

    QPainter& m_painter;
    const CNoteFile& m_note;
    const PrintSettings& m_settings;
    page::RenderOptions m_options;
    page::PageRenderer m_renderer;
    desktop::SheetFonts m_fonts;
    std::vector<QRect> m_cells;
    QImage m_image;
    int m_pageOfImage = -1;
};

}  // namespace kuralim::viewer
