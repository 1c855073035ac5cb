#include "gateway/core/provider/transfer_log.h"

#include "base/file.h"

namespace kuralim::gateway {

TransferLog TransferLog::OpenTransferLog(const Path& folder, int level, const Clock& clock) {
    TransferLog log;
    log.m_file = folder / clock.LocalNow().Text("MG%y%m%d.LOG");
    log.m_level = level;
    log.m_clock = &clock;
    return log;
}

void TransferLog::WriteTransferLog(const Sjis& text) const {
    if (m_level != 0) {
        WriteBare(Entry(text));
    }
}

void TransferLog::WriteBare(const Sjis& lines) const {
    if (m_level != 0) {
        Append(lines);
    }
}

void TransferLog::WriteNotice(const Sjis& text) const {
    if (!m_file.empty()) {
        Append(Entry(text));
    }
}

Sjis TransferLog::Entry(const Sjis& text) const {
    // A line that a server sent, such as a reply or a mail's Message-Id, would otherwise begin an entry of its own or
    // steer the terminal that shows the log.
    return m_clock->LocalNow().Text("%Y/%m/%d,%H:%M:%S ") + ShownSafely(text) + "\r\n";
}

void TransferLog::Append(const Sjis& lines) const {
    if (Result<File> file = File::Open(m_file, File::Mode::Append)) {
        file->Write((file->Size() == 0 ? "年/月/日,時刻,コマンド\r\n" + lines : lines).View()).Ignore();
    }
}

}  // namespace kuralim::gateway
