#pragma once

#include <QImage>
#include <QString>

#include "base/path.h"

// What the lists and panes show of a file. Safe from any thread.
namespace kuralim::choosers {

/// A picture file at its natural size, on white; null when it cannot be read.
QImage ReadPreviewPicture(const Path& file);

/// `picture`, reduced to fit `area` if it is larger.
QImage ReducedToFit(const QImage& picture, QSize area);

/// The start of a text file, cut between characters.
QString ReadPreviewText(const Path& file, std::size_t maxBytes);

}  // namespace kuralim::choosers
