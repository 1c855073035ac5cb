#pragma once

#include <optional>

#include "publishing/core/settings/work_copy.h"

namespace kuralim::publishing {

/// Whether the converter may write a start page there: below the site root, outside the folders of the boards and
/// databases, and not over a template.
bool IsAllowedStartPage(const Sjis& address);

/// What speaks against a start page that the teacher typed.
struct StartPageObjection {
    enum class Kind {
        Refused,
        MissingFolder,
        ReplacesTopPage,  ///< A question: the teacher may go on.
    };

    Kind kind = Kind::Refused;
    Sjis message;
};

std::optional<StartPageObjection> CheckStartPage(const WorkCopy& work, Entry database, const Sjis& typed);

/// The message when the top page cannot be overwritten.
std::optional<Sjis> CheckTopPageWritable(const Path& siteRoot);

}  // namespace kuralim::publishing
