#pragma once

#include <optional>

class QString;

namespace kuralim::desktop {

/// Lets the threads other than the window thread's share one heap. The C library gives each thread that allocates a
/// heap of its own, up to eight for each core, and each of them reserves 64 MB of address space: with the picture
/// threads below that would be more than a gigabyte taken from a program short of memory. Before the first thread
/// starts; again later does no harm.
void ShareThreadHeaps();

/// Starts the threads of Qt's global pool now, while the program still has the room for them, and keeps them for as
/// long as it runs. Qt scales and converts a large picture in parts on that pool and waits for every part: a part
/// given to a thread that could not start, its stack finding no address space, would be waited for without end, and
/// drawing a page would hang. Kept threads take later parts without a new one. Once, as the program starts. False
/// where not one of them could start: Qt would then wait for ever for the parts of every large picture.
bool KeepImageWorkers();

/// Whether a message of Qt's log tells a thread that did not start. Qt's other warnings of a start, such as of its
/// priority, tell one that runs all the same.
bool TellsAThreadNotStarted(const QString& message);

/// Where a worker could not start, Qt would wait for it for ever as the application ends: ends the program now with
/// the exit code, which the end would lose.
void EndWhereWorkersAreMissing(int exitCode);

/// Gives back the exit code for a program's main to return while its `Application` still exists, and keeps it for
/// that application's end, which then ends as above once the program's own parts are gone.
int EndOfRun(int exitCode);

/// The code given to `EndOfRun`, if any.
std::optional<int> EndOfRunCode();

}  // namespace kuralim::desktop
