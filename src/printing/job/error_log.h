#pragma once

#include "base/path.h"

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
    void LogError(const Sjis& line);

    int Count() const { return m_count; }
    /// Empty when there is no file.
    const Path& File() const { return m_file; }

private:
    void Write(const Sjis& line);

    Path m_file;
    bool m_made = false;
    Sjis m_dueHeading;
    int m_count = 0;
};

}  // namespace kuralim::printing
