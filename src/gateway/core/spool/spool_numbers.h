#pragma once

#include <optional>
#include <set>

#include "formats/spool_set.h"
#include "gateway/core/spool/transfer.h"

namespace kuralim::gateway {

/// Hands out names that neither the spool nor the record folder holds. The spool must be locked.
class SpoolNumbers {
public:
    explicit SpoolNumbers(const Transfer& transfer);

    /// For a fetched mail. Nothing is created.
    Path NewSpoolName();
    /// For the server to import; its empty header is created.
    Result<SpoolSet> ClaimReceiveSet();

private:
    const GatewaySettings& m_settings;
    std::int32_t m_last;
    /// The names in the fetched mail's folder and the record folder, in upper case, once they are needed.
    std::optional<std::set<Sjis>> m_taken;
    /// The names in the receiving folder, and those in the record folder after "LOG\\", in upper case.
    std::optional<std::set<Sjis>> m_sets;
};

}  // namespace kuralim::gateway
