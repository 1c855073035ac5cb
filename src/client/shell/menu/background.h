#pragma once

#include <QImage>
#include <QPixmap>
#include <vector>

#include "base/path.h"
#include "base/side_job.h"

class QWidget;

namespace kuralim::client {

/// A background picture that the school may have replaced by its own. When the file is missing or is no bitmap, says
/// so and gives a null picture.
QPixmap LoadBackground(QWidget* parent, const Path& file);
/// The same without a word, for a screen shown in the middle of work that no box may break into.
QPixmap LoadBackgroundQuietly(const Path& file);

/// The same, read on another thread while the window thread does other work, or at once where no thread can start.
class BackgroundLoad {
public:
    explicit BackgroundLoad(const Path& file);
    /// Waits for the picture, and says what was wrong with the file as `LoadBackground` does.
    QPixmap Take(QWidget* parent);

private:
    struct Loaded {
        QImage picture;
        std::vector<std::string> complaints;
    };

    SideJob<Loaded> m_loaded;
};

}  // namespace kuralim::client
