#pragma once

#include <QImage>
#include <QString>

#include "base/path.h"
#include "base/result.h"
#include "base/sjis.h"

// What the lists and panes show of a file. Safe from any thread.
namespace kuralim::choosers {

/// A picture file at its natural size, on white; null when it cannot be read.
QImage ReadPreviewPicture(const Path& file);

/// `picture`, reduced to fit `area` if it is larger.
QImage ReducedToFit(const QImage& picture, QSize area);

/// The start of a text file, at most `maxBytes` of CP932 and cut between characters, as inserting it into a note
/// takes it: UTF-8 where the file's bytes are that, else CP932. Line ends stay as the file has them; empty when the
/// file cannot be read.
Result<Sjis> ReadTextFile(const Path& file, std::size_t maxBytes);

/// The same, to show.
QString ReadPreviewText(const Path& file, std::size_t maxBytes);

}  // namespace kuralim::choosers
