#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kuralim::desktop {

class WindowThread;

// The print server, as CUPS reaches it: the one place that calls CUPS. The library is loaded at the first question,
// and its functions and constants are the ones its own headers declare. What this needs of Qt's printing is in
// qt_printing.h.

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
    /// The program has not the memory to ask: the thread for the question, or the relay's, could not start.
    NoMemory,
};

/// Asks the print server whether it answers and, for a non-empty `queue`, whether it has that queue. A server that
/// has stopped answering would otherwise hold Qt's printing, and the window thread with it, for minutes: the question
/// goes on a thread of its own with a deadline on its connection, and the caller's windows repaint meanwhile but take
/// no input. Returns within about kPrintServerPatience. Once the server of this machine has answered, Qt's own requests
/// on the window thread go to it through a relay that hangs up on them at the same deadline; one on the network is
/// asked directly, and its silence after an answer then holds Qt's requests as long as CUPS waits. For the window
/// thread only.
PrintServerAnswer AskPrintServer(const QString& queue = {});

/// A user's name and password for the print server.
struct PrintServerLogin {
    std::string user;
    std::string password;
};

/// Asks the user for a login that the print server wants before it takes a job for `queue`: `user` is the name
/// asked for, and `again` tells that the last login given was refused. Nothing when the user declines. Runs on the
/// window thread.
using PrintServerLoginQuestion =
    std::function<std::optional<PrintServerLogin>(const std::string& queue, const std::string& user, bool again)>;

/// Lets `question` ask for the print server's logins: those of jobs, and those of Qt's own requests on the window
/// thread. Without one, a login that the server wants is declined. For the window thread.
void AskPrintServerLoginsWith(PrintServerLoginQuestion question);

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

/// Sends `job` to its queue and tells whether the queue took it. On a worker that the window thread waits for: it
/// gives up at the deadline of AskPrintServer on a server that falls silent, once for the whole job on the server of
/// this machine, and for each request of the job on one on the network; PrintServerWentSilent then tells so. A login
/// that the server wants is asked on the window thread; when the window thread does not take the question within the
/// deadline, as when the program has been told to end, the job is not sent.
bool SendToQueue(const QueueJob& job, WindowThread& windowThread);

/// The user whom this thread's requests to the print server name; Qt's printing may set another on the window thread.
std::string PrintServerUser();

/// The paper that CUPS keeps with a printer as Qt names it, "queue" or "queue/instance": the instance's own choice
/// where it has one, else the queue's. A PPD's name, such as "A5", or an IPP one, such as "iso_a5_148x210mm"; empty
/// when neither names one. Asks the server on this thread, so ask it only once AskPrintServer has answered.
QString SavedPaper(const QString& printer);

/// The printer that `lp` would print on, as Qt names it, "queue" or "queue/instance": the user's default, else the
/// server's. Empty when there is none. Asks the server on this thread, so ask it only once AskPrintServer has answered.
QString DefaultDestination();

/// Whether the last AskPrintServer, a request of Qt's since on the window thread, or a job sent since has had no
/// answer in time: a job that could not begin or end then failed for that.
bool PrintServerWentSilent();

/// How many waits for the print server have reached the deadline since the program started, each of which held the
/// windows for kPrintServerPatience: a question, a request of Qt's, or a job. A server that has fallen silent costs
/// one for each step that the user takes, however many requests Qt's printing would make for it.
int PrintServerDeadlinesReached();

}  // namespace kuralim::desktop
