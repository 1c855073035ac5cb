#pragma once

#include <QPrintEngine>
#include <array>
#include <string_view>

// What the printing here needs of Qt's printing beyond its documented interface, all in one place. Qt's CUPS plug-in
// asks CUPS on the thread that uses it, through the connection that CUPS keeps for that thread and the server that
// CUPS names there (print_server.cpp points it at its relay), and sets its own question for logins there as it starts.
// It names a printer "queue" or "queue/instance", and the English of its dialog that Qt's own Japanese lacks is given
// in Japanese by those words (desktop/qt_japanese.cpp). The rest is below: a newer Qt that changes one of these shows
// in the tests of the print setup.

namespace kuralim::desktop::qt_printing {

/// Where Qt's CUPS engine keeps the job's options, as a list of names and values.
inline const auto kCupsOptions = static_cast<QPrintEngine::PrintEnginePropertyKey>(0xFE00);

/// What Qt's dialog offers for the job rather than for the printer, under the names that it hands to the print server:
/// the pages, their order, how many go on a sheet, banner sheets and when and for whom the job prints.
inline constexpr auto kJobOptions =
    std::to_array<std::string_view>({"page-ranges", "page-set", "number-up", "number-up-layout", "OutputOrder",
                                     "outputorder", "job-sheets", "job-priority", "job-hold-until", "job-billing"});

/// The names that Qt's dialog and its properties give the controls of those choices, and of the orientation.
inline constexpr auto kJobControls = std::to_array<const char*>(
    {"gbPrintRange", "pageSetCombo", "reverse", "pagesPerSheetButtonGroup", "portrait", "landscape", "reversePortrait",
     "reverseLandscape", "jobControlGroupBox", "bannerPagesGroupBox"});

/// The make and model that Qt reports for a queue without a driver, which hands the sheets on as they come.
inline constexpr char kRawQueue[] = "Local Raw Printer";

/// Qt's list of queues in its dialog, and the handler that takes the queue picked there.
inline constexpr char kQueueList[] = "printers";
inline constexpr char kQueuePicked[] = "_q_printerChanged(int)";

}  // namespace kuralim::desktop::qt_printing
