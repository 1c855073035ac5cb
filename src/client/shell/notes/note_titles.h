#pragma once

#include <functional>
#include <vector>

#include "base/path.h"
#include "base/result.h"

// The titles that copies of notes get.
namespace kuralim::client {

/// With "(ｺﾋﾟｰ)" at its end, unless it has that mark already.
Sjis MarkCopyTitle(const Sjis& title);

enum class CopyTarget { Floppy, NoteFolder };

/// `title`, numbered "(1)", "(2)" and so on until none of `taken` begins with it.
Sjis MakeUniqueTitle(const Sjis& title, const std::vector<Sjis>& taken, CopyTarget target);

using Retitle = std::function<Sjis(const Sjis& title)>;

/// Changes the title of a fresh copy in place.
Status RetitleNote(const Path& note, const Retitle& retitle);

}  // namespace kuralim::client
