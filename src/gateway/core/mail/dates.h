#pragma once

#include "base/clock.h"

namespace kuralim::gateway {

/// As a Date header holds it.
Sjis RfcDate(const LocalTime& time);

/// The time as the sender wrote it, whatever its zone. The fields fit their digits but need not make a valid date.
LocalTime ParseRfcDate(const Sjis& text);

/// The fourteen digits yyyymmddhhmmss of a record's DATE, and back.
Sjis DateStamp(const LocalTime& time);
LocalTime ParseDateStamp(const Sjis& stamp);

/// As the lists show and sort it: "2005.10. 5  9:07".
Sjis DateText(const LocalTime& time);

}  // namespace kuralim::gateway
