#pragma once

#include <optional>
#include <set>

#include "base/file.h"
#include "formats/spool_set.h"
#include "gateway/core/spool/transfer.h"

namespace kuralim::gateway {

/// A set for the server to import, with its empty header made and open. When it was claimed, the folder held no
/// spelling of any of its files' names.
struct ClaimedSet {
    SpoolSet set;
    File header;
};

/// Hands out names that neither the spool nor the record folder holds, in any spelling, and gives them Known(). The
/// spool must be locked.
class SpoolNumbers {
public:
    explicit SpoolNumbers(const Transfer& transfer);

    /// For a fetched mail. Nothing is created.
    Path NewSpoolName();
    Result<ClaimedSet> ClaimReceiveSet();

private:
    const GatewaySettings& m_settings;
    std::int32_t m_last;
    /// The names in the fetched mail's folder and the record folder, in upper case, once they are needed.
    std::optional<std::set<Sjis>> m_taken;
    /// The names in the receiving folder, and those in the record folder after "LOG\\", in upper case.
    std::optional<std::set<Sjis>> m_sets;
};

}  // namespace kuralim::gateway
