#include "printing/job/error_log.h"

#include <utility>

#include "base/files.h"

namespace kuralim::printing {

bool ErrorLog::OpenLog(const Path& file) {
    m_file = ReplaceFile(file, Sjis()) ? file : Path();
    return !m_file.empty();
}

void ErrorLog::LogError(const Sjis& line) {
    ++m_count;
    if (!m_dueHeading.empty()) {
        Write(std::exchange(m_dueHeading, {}));
    }
    Write(line);
}

void ErrorLog::Write(const Sjis& line) {
    if (!m_file.empty()) {
        AppendToFile(m_file, line + "\r\n").Ignore();
    }
}

}  // namespace kuralim::printing
