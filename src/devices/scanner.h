#pragma once

#include <QString>
#include <stop_token>
#include <string>
#include <vector>

#include "pictures/dib.h"

// Scanners and cameras, through SANE. Both calls may take long: keep them off the window thread.
namespace kuralim::desktop {

struct ScannerDevice {
    std::string name;
    /// For the user: maker and model.
    QString label;
};

std::vector<ScannerDevice> ListScanners();

/// One picture of 24 bits, in colour if the device offers that. Empty when it fails or is stopped.
pictures::Dib Scan(const ScannerDevice& device, std::stop_token stop = {});

}  // namespace kuralim::desktop
