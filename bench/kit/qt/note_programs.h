#pragma once

#include <QObject>

#include "kit/note_builder.h"

// What the figures of the viewer and the editor share.
namespace kuralim::bench {

/// Each page has a drawing, five pictures and text down to its foot. `ballast` bytes more go into one of the pictures.
kit::NoteBuilder FullPages(int count, int ballast);

/// Ends the process when a widget has been painted for the first time.
class ExitAfterPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

/// A benchmark that gets this as its last argument must call ShowEmptyWindow.
inline constexpr char kEmptyWindowSwitch[] = "--empty-window";
int ShowEmptyWindow(int argc, char** argv);

/// Runs this benchmark again with other arguments, and requires it to succeed.
void RunSelf(const std::vector<std::string>& arguments);

/// The time that RunSelf takes with `arguments`, against `factor` times that of showing an empty window.
void ReportStart(const std::string& figure, const std::vector<std::string>& arguments, double factor);

}  // namespace kuralim::bench
