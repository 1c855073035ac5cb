#include "printing/job/error_log.h"

#include "base/file.h"
#include "base/files.h"

namespace kuralim::printing {

bool ErrorLog::OpenLog(const Path& file) {
    m_made = false;
    m_size = 0;
    const bool writable = (!Exists(file) || RemoveFile(file)) && CheckWritable(file.Parent());
    m_file = writable ? file : Path();
    return writable;
}

bool ErrorLog::LogError(const Sjis& line) {
    ++m_count;
    if (m_file.empty()) {
        return true;
    }
    // A heading and its first line go together, so that neither is ever in the file without the other.
    const Sjis text = (m_dueHeading.empty() ? Sjis() : m_dueHeading + "\r\n") + line + "\r\n";
    if (!Write(text)) {
        m_file = Path();
        return false;
    }
    m_dueHeading = {};
    return true;
}

Status ErrorLog::Write(const Sjis& text) {
    if (!m_made) {
        const Status made = ReplaceFile(m_file, text);
        m_made = static_cast<bool>(made);
        m_size = text.size();
        return made;
    }
    Result<kuralim::File> file = kuralim::File::Open(m_file, kuralim::File::Mode::Update);
    if (!file) {
        return file.Error();
    }
    const Status written = file->WriteAt(m_size, text.View());
    if (!written) {
        // What a full disk took of the text goes again.
        file->Shorten(m_size).Ignore();
        return written;
    }
    m_size += text.size();
    return written;
}

}  // namespace kuralim::printing
