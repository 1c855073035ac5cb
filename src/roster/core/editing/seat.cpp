#include "roster/core/editing/seat.h"

#include "base/format.h"

namespace kuralim::roster {

Sjis Seat::CellText() const {
    if (name.empty() || (!passwordPending && password.empty())) {
        return name;
    }
    return Format("%-20s   %c", name, passwordPending ? '?' : '*');
}

}  // namespace kuralim::roster
