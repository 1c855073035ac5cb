#pragma once

// The settings files that administrators edit by hand. A program reads them only as CP932, and stops with a message
// on one that is not (Profile::CheckEncodingOf): a file saved as UTF-8 would spread garbled text to every PC.
namespace kuralim {

/// Every program calls it before it reads a setting. Ends the program, saying why, where the C library lacks the
/// CP932 converter, without which neither settings nor notes can be read.
void CheckHandEditedFiles();

}  // namespace kuralim
