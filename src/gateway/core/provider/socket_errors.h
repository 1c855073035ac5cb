#pragma once

#include "base/result.h"
#include "base/sjis.h"

// What the transfer log says about a failure of the network.

namespace kuralim::gateway {

Sjis ConnectErrorText(Status failure);
Sjis SendErrorText(Status failure);
Sjis ReceiveErrorText(Status failure);

}  // namespace kuralim::gateway
