#pragma once

// The settings files that administrators edit by hand. A program reads them only as CP932, and stops with a message
// on one that is not (Profile::CheckEncodingOf): a file saved as UTF-8 would spread garbled text to every PC.
namespace kuralim {

/// Every program calls it before it reads a setting.
void CheckHandEditedFiles();

}  // namespace kuralim
