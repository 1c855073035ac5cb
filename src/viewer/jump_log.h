#pragma once

#include <optional>

#include "base/profile.h"

namespace kuralim::viewer {

/// The pages that the reader has left, to step back and forth. It is a file in TEMP, so that it can outlive a viewer
/// that hands a jump over to the client. A history that cannot be written is simply shorter. Pages count from 0.
class CJumpLog {
public:
    enum class Direction { Back, Forward };

    struct Place {
        /// Empty for the note being shown.
        Path note;
        int pageIndex = 0;
    };

    CJumpLog();

    /// Records that a page was left, and forgets the way forward. The notes are given for a jump between two.
    void Push(int pageIndex, const Path& from = {}, const Path& to = {});
    /// Nothing at either end of the history.
    std::optional<Place> Step(Direction direction, int currentPageIndex);
    /// How many steps lead back.
    int GetPoint() const;
    void Clear();

private:
    Profile m_file;
};

}  // namespace kuralim::viewer
