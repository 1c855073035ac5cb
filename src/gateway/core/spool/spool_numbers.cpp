#include "gateway/core/spool/spool_numbers.h"

#include "base/files.h"
#include "base/format.h"

namespace kuralim::gateway {

SpoolNumbers::SpoolNumbers(const Transfer& transfer)
    : m_settings(transfer.settings), m_last(static_cast<std::int32_t>(transfer.clock.Now() % 10'000'000)) {}

Path SpoolNumbers::NewSpoolName() {
    for (;;) {
        const Path name = Format("B%07ld.NML", ++m_last);
        // Nor the note that a killed intake may have left beside a mail of that name.
        if (!Exists(m_settings.FetchedFolder() / name) && !Exists(m_settings.logDir / name) &&
            !Exists(m_settings.logDir / name.WithExtension(".TIT")) &&
            !Exists(m_settings.FetchedFolder() / name.WithExtension(".SET"))) {
            return m_settings.FetchedFolder() / name;
        }
    }
}

Result<SpoolSet> SpoolNumbers::ClaimReceiveSet() {
    for (;;) {
        const SpoolSet set(m_settings.ReceiveFolder(), ++m_last);
        if (Exists(SpoolSet(m_settings.logDir, m_last).Header())) {
            continue;
        }
        if (const Status claimed = set.Claim(); !claimed.IsExisting()) {
            return claimed ? Result(set) : claimed;
        }
    }
}

}  // namespace kuralim::gateway
