#pragma once

#include <array>

#include "base/ini_text.h"

namespace kuralim::gateway {

/// When the server runs the gateway, and how much the gateway logs.
struct TransferSchedule {
    enum class Timing { Weekly, EveryFewMinutes, OnlyByHand };

    static TransferSchedule Read(const IniText& system);
    /// `shown` is what Read gave when the window opened: a time or interval is written where it has a value or was
    /// changed, so that a field left empty writes no key that was not there.
    void Write(IniText& system, const TransferSchedule& shown) const;
    /// An empty interval is allowed; one of no minutes is not.
    bool HasUsableInterval() const { return interval.empty() || interval.ToInt() != 0; }

    bool transfers = false;
    Timing timing = Timing::OnlyByHand;
    /// Clock times for Monday to Friday, for Saturday and for Sunday.
    std::array<Sjis, 3> times;
    Sjis interval;
    int logLevel = 1;
};

}  // namespace kuralim::gateway
