#pragma once

#include <QImage>
#include <vector>

#include "base/work_queue.h"
#include "choosers/entry_list.h"
#include "desktop/hand_back.h"

namespace kuralim::choosers {

/// Pictures or texts as a grid of three by three cells. A file is read in the background when its cell first shows,
/// and then never again until the list is filled anew.
class CThumbListBox : public EntryList {
public:
    explicit CThumbListBox(const QString& name);
    ~CThumbListBox() override;

    /// `FileFilter::Pictures` or `FileFilter::Texts`.
    void SetMode(FileFilter mode) { m_mode = mode; }
    /// Sizes the cells so that three by three fit into `room`, at most as large as they are made to be.
    void FitInto(QSize room);
    QSize CellSize() const { return m_cell; }
    /// Whether a cell that has been shown still waits for its file.
    bool IsLoading() const { return m_pending > 0; }

protected:
    void Filled() override;

private:
    class Painter;

    struct Cell {
        enum class State { Unread, Reading, Read };

        State state = State::Unread;
        QImage picture;
        QString text;
    };

    int NameHeight() const;
    void SetCell(QSize cell);
    void DrawItem(QPainter& painter, const QRect& area, int row, bool selected);
    void DrawFile(QPainter& painter, const QRect& field, int row);
    void StartReading(int row);

    FileFilter m_mode = FileFilter::Pictures;
    QSize m_cell;
    QSize m_field;  ///< Where a file's picture or text goes in its cell.
    std::vector<Cell> m_cells;
    int m_filling = 0;  ///< Tells the results for an earlier folder from those for this one.
    int m_pending = 0;
    int m_requests = 0;
    desktop::HandBack m_read;
    /// Last, so that the readers have stopped before they could hand back to what has gone.
    WorkQueue m_readers;
};

}  // namespace kuralim::choosers
