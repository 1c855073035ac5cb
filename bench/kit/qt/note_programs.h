#pragma once

#include <QObject>

#include "kit/note_builder.h"

// What the figures of the viewer and the editor share.
namespace kuralim::bench {

/// Each page has a drawing, five pictures and text down to its foot. `ballast` bytes more go into one of the pictures.
kit::NoteBuilder FullPages(int count, int ballast, int sentences = 16);

/// Ends the process when a widget has been painted for the first time.
class ExitAfterPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

/// Runs this benchmark again with other arguments, and requires it to succeed.
void RunSelf(const std::vector<std::string>& arguments);

/// The start figure (see start_up.h) of this benchmark run again with `arguments`, which must make it ExitAfterPaint.
void ReportStart(const std::string& figure, const std::vector<std::string>& arguments, double factor);

}  // namespace kuralim::bench
