#pragma once

#include <cstdint>

#include "base/path.h"
#include "base/result.h"

namespace kuralim::printing {

/// PRTERLOG.TXT: one line for each error of a run, under a heading for its board or database. The errors are counted
/// also when the file cannot be written. The file is made with the first error, so that a run without errors, also one
/// ended by a signal, leaves none behind.
class ErrorLog {
public:
    /// Removes the last run's file. False when it could not be written.
    bool OpenLog(const Path& file);
    /// `heading` is written before the next error, if one comes.
    void BeginSection(const Sjis& heading) { m_dueHeading = heading; }
    /// False when the line has just failed to reach the file, such as on a full disk: the file then keeps what it had,
    /// whole, and the log takes no more lines.
    bool LogError(const Sjis& line);

    int Count() const { return m_count; }
    /// Empty when there is no file, or when it lacks some of the errors.
    const Path& File() const { return m_file; }

private:
    Status Write(const Sjis& text);

    Path m_file;
    bool m_made = false;
    std::uint64_t m_size = 0;
    Sjis m_dueHeading;
    int m_count = 0;
};

}  // namespace kuralim::printing
