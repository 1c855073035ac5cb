#include "editor/core/page_layers/page_painter.h"

#include <QPainter>

#include "desktop/look.h"
#include "page/cell_painter.h"
#include "page/flow.h"
#include "page/object_marks.h"
#include "page/page_colours.h"
#include "page/scaling.h"

namespace kuralim::editor {
namespace {

constexpr int kEnterMarkSize = 16;
/// In vertical writing, from the cell's corner to the mark's.
constexpr QPoint kVerticalEnterMarkOffset(-10, -5);

page::ObjectMark MarkOf(CellKind kind) {
    switch (kind) {
    case CellKind::Sound: return page::ObjectMark::Sound;
    case CellKind::Movie: return page::ObjectMark::Movie;
    case CellKind::Video: return page::ObjectMark::Player;
    default: return page::ObjectMark::Other;
    }
}

class TextPass {
public:
    TextPass(QPainter& painter, const TextGrid& grid, const PageObjects& objects, const PaintOptions& options)
        : m_painter(painter), m_grid(grid), m_objects(objects), m_options(options) {}

    void DrawRow(int row) {
        GridPos pos{0, row};
        for (const CellRecord& cell : m_grid.RowCells(row)) {
            if (cell.IsCharacter()) {
                DrawCharacter(cell, pos);
            } else if (cell.IsObject()) {
                DrawObject(cell, pos);
            } else if (m_options.enterMarks) {
                DrawEnterMark(pos);
            }
            ++pos.column;
        }
    }

private:
    void DrawCharacter(const CellRecord& cell, GridPos pos) {
        const page::GlyphFont& font =
            m_objects.CreateRowFont(cell.style, m_grid.LevelOfRow(pos.row), m_grid.GetWritingMode(), m_options.scale);
        page::DrawCellCharacter(m_painter, m_options.drawing, font, m_grid.CellArea(pos), m_grid.IsVertical(),
                                cell.Code(), {page::ToQColor(StandardColour(cell.colour)), m_options.linkColour},
                                cell.link != 0, m_options.scale);
    }

    void DrawEnterMark(GridPos pos) {
        const QPoint corner = m_grid.IsVertical()
                                  ? m_grid.CellOrigin(pos) + kVerticalEnterMarkOffset
                                  : QPoint(m_grid.GetCellPos(pos), m_grid.GetRowPos(pos.row + 1) - kEnterMarkSize);
        const QRect area = page::Scaled({corner, QSize(kEnterMarkSize, kEnterMarkSize)}, m_options.scale);
        m_painter.drawPixmap(area, desktop::PicturePixmap("editor/enter_mark", area.size()));
    }

    void DrawObject(const CellRecord& cell, GridPos pos) {
        const Path file = m_objects.Files().GetFileName(cell);
        const std::optional<QSize> size = m_objects.ShownSize(cell);
        // A picture that cannot be decoded takes no room, and so shows nothing.
        if (size && size->isEmpty() && cell.kind == CellKind::Picture) {
            return;
        }
        if (size && cell.kind == CellKind::Video) {
            DrawVideo(file, m_grid.CellArea(pos));
        } else if (!size || !DrawPicture(file, m_grid.CellArea(pos), cell.link != 0)) {
            const QRect mark = m_grid.ObjectRect(pos, {page::kObjectMarkSize, page::kObjectMarkSize});
            page::DrawObjectMark(m_painter, MarkOf(cell.kind), page::Scaled(mark, m_options.scale));
        }
    }

    void DrawVideo(const Path& file, const QRect& place) {
        if (m_options.placeVideo) {
            m_options.placeVideo(file, place);
        } else {
            m_objects.Videos().DrawInto(m_painter, file, place, m_options.scale);
        }
    }

    bool DrawPicture(const Path& file, const QRect& place, bool isLink) {
        if (m_options.animate && m_options.animate(file, place, isLink)) {
            return true;
        }
        if (!m_objects.Pictures().DrawItem(m_painter, file, page::Scaled(place, m_options.scale))) {
            return false;
        }
        DrawPictureFrame(m_painter, place, isLink, m_options);
        return true;
    }

    QPainter& m_painter;
    const TextGrid& m_grid;
    const PageObjects& m_objects;
    const PaintOptions& m_options;
};

}  // namespace

void DrawPictureFrame(QPainter& painter, const QRect& place, bool isLink, const PaintOptions& options) {
    if (const std::optional<QRect> frame = page::PictureFrame(options.drawing, options.use, place, isLink)) {
        page::DrawPictureFrame(painter, options.drawing, page::Scaled(*frame, options.scale), options.linkColour);
    }
}

void PaintPageText(QPainter& painter, const TextGrid& grid, const PageObjects& objects, const PaintOptions& options) {
    TextPass pass(painter, grid, objects, options);
    for (int row = 0; grid.RowBeginsOnPage(row); ++row) {
        const int near = grid.GetRowPos(row);
        const int far = grid.GetRowPos(row + 1);
        // An enter mark may stand out of a shallow row.
        const QRect reach = options.area.adjusted(-kEnterMarkSize, -kEnterMarkSize, kEnterMarkSize, kEnterMarkSize);
        if (grid.IsVertical() ? near >= reach.left() && far <= reach.right()
                              : near <= reach.bottom() && far >= reach.top()) {
            pass.DrawRow(row);
        }
    }
}

void PaintDrawing(QPainter& painter, const QImage& drawing, double scale) {
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(page::Scaled(drawing.rect(), scale), drawing);
    painter.restore();
}

}  // namespace kuralim::editor
