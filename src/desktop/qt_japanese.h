#pragma once

namespace kuralim::desktop {

/// Qt's Japanese catalogue, and the texts of Qt's print setup and printer properties that it leaves in English. Install
/// before any window is made: installing a catalogue sets the texts of Qt's controls anew, also those that a program
/// has given texts of its own.
void InstallQtJapanese();

}  // namespace kuralim::desktop
