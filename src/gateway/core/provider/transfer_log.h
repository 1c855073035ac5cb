#pragma once

#include "base/clock.h"
#include "base/path.h"

namespace kuralim::gateway {

/// The day file of what was said to the provider and what became of each mail. A log that cannot be written never
/// stops a transfer.
class TransferLog {
public:
    /// Logs nothing.
    TransferLog() = default;
    /// `level` is 0 for none, 1 for the commands and replies, 2 for the mail itself as well.
    static TransferLog OpenTransferLog(const Path& folder, int level, const Clock& clock);

    bool IsDetailed() const { return m_level == kDetailed; }
    /// One entry with the time. The line end is added.
    void WriteTransferLog(const Sjis& text) const;
    /// Lines as they are, without the time.
    void WriteBare(const Sjis& lines) const;
    /// One entry with the time, also where nothing else is logged: what became of a mail that a teacher must hear of.
    void WriteNotice(const Sjis& text) const;

private:
    static constexpr int kDetailed = 2;

    Sjis Entry(const Sjis& text) const;
    void Append(const Sjis& lines) const;

    Path m_file;
    int m_level = 0;
    const Clock* m_clock = &SystemClock();
};

}  // namespace kuralim::gateway
