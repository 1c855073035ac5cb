#pragma once

#include <optional>
#include <set>

#include "base/file.h"
#include "formats/spool_set.h"
#include "gateway/core/spool/transfer.h"

namespace kuralim::gateway {

/// A mail being taken in, as a note beside the fetched mail names it, with the set that it is becoming.
struct IntakeLine {
    Sjis mail;  ///< Its name in the fetched mail's folder, in upper case.
    Sjis set;   ///< The stem of its set, such as "B0012345".
};

/// Where mails become sets, a note in the fetched mail's folder ties each to its set, so that a gateway killed before
/// the mail is gone can tell the next run that it has been taken in. One line each, "mail set", for a batch; a line
/// that a killed write left without its end counts for nothing. A note of a single set name without a line's end
/// names the set of the mail whose name it has.
inline constexpr char kIntakeExtension[] = ".SET";
std::vector<IntakeLine> ReadIntakeNote(const Path& note);
Sjis IntakeNoteLine(const Path& mail, const SpoolSet& set);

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
