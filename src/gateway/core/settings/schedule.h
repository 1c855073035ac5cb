#pragma once

#include <array>

#include "base/ini_text.h"

namespace kuralim::gateway {

/// When the server runs the gateway, and how much the gateway logs.
struct TransferSchedule {
    enum class Timing { Weekly, EveryFewMinutes, OnlyByHand };

    static TransferSchedule Read(const IniText& system);
    void Write(IniText& system) const;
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
