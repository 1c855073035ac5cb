#pragma once

#include <QString>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace kuralim::desktop {

class WindowThread;

/// How long a program waits for the print server before it tells the user that the printer does not answer.
inline constexpr std::chrono::milliseconds kPrintServerPatience{4000};

/// What the print server said when it was asked.
enum class PrintServerAnswer {
    /// It answered, and has the queue that was named.
    Yes,
    /// It answered, and has no queue of that name.
    NoSuchQueue,
    /// Nothing takes the question: no server runs, or the system has no CUPS.
    NotRunning,
    /// It took the question and gave no answer in time.
    Silent,
};

/// Asks the print server whether it answers and, for a non-empty `queue`, whether it has that queue. A server that
/// has stopped answering would otherwise hold Qt's printing, and the window thread with it, for minutes: the question
/// goes on a thread of its own with a deadline on its connection, and the caller's windows repaint meanwhile but take
/// no input. Returns within about kPrintServerPatience. For the window thread only.
PrintServerAnswer AskPrintServer(const QString& queue = {});

/// Qt asks the server on the window thread too, once it has answered: for the printers and their papers. One
/// that stops answering then would hold each request a minute, and twice over, as CUPS asks again; this puts the same
/// deadline on this thread's connection. AskPrintServer does it whenever the server answers; call it again before
/// a request that may come long after, for which CUPS may have made the connection anew.
void BoundPrintServerWaits();

/// A job for a queue, as CUPS takes it: a finished document in a file, and the job's options.
struct QueueJob {
    /// The queue alone: an instance's saved choices are the printer's settings already.
    std::string queue;
    std::string file;
    std::string title;
    /// Whom the job is for: PrintServerUser on the window thread.
    std::string user;
    /// Names and values, in the order given; a later value of a name takes its place.
    std::vector<std::pair<std::string, std::string>> options;
};

/// Sends `job` to its queue and tells whether the queue took it. On a worker that the window thread waits for: its
/// waits are bounded as BoundPrintServerWaits bounds them, and PrintServerWentSilent tells afterwards whether the
/// server fell silent meanwhile. A password that the server wants is asked on the window thread, as Qt's printing
/// asks it there, and a program told to end meanwhile goes on waiting for it.
bool SendToQueue(const QueueJob& job, WindowThread& windowThread);

/// The user whom this thread's requests to the print server name; Qt's printing may set another on the window thread.
std::string PrintServerUser();

/// The paper that CUPS keeps with a printer as Qt names it, "queue" or "queue/instance": the instance's own choice
/// where it has one, else the queue's. A PPD's name, such as "A5", or an IPP one, such as "iso_a5_148x210mm"; empty
/// when neither names one. Asks the server on this thread, so ask it only once AskPrintServer has answered.
QString SavedPaper(const QString& printer);

/// Whether the last AskPrintServer, or a request of Qt's since on a thread whose waits it bounded, has had no answer
/// in time: a job that could not begin or end then failed for that.
bool PrintServerWentSilent();

}  // namespace kuralim::desktop
