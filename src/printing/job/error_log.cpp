#include "printing/job/error_log.h"

#include <utility>

#include "base/files.h"

namespace kuralim::printing {

bool ErrorLog::OpenLog(const Path& file) {
    m_made = false;
    const bool writable = (!Exists(file) || RemoveFile(file)) && CheckWritable(file.Parent());
    m_file = writable ? file : Path();
    return writable;
}

void ErrorLog::LogError(const Sjis& line) {
    ++m_count;
    if (!m_dueHeading.empty()) {
        Write(std::exchange(m_dueHeading, {}));
    }
    Write(line);
}

void ErrorLog::Write(const Sjis& line) {
    if (m_file.empty()) {
        return;
    }
    if (m_made) {
        AppendToFile(m_file, line + "\r\n").Ignore();
    } else {
        m_made = static_cast<bool>(ReplaceFile(m_file, line + "\r\n"));
    }
}

}  // namespace kuralim::printing
