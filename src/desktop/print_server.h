#pragma once

#include <QString>
#include <chrono>

namespace kuralim::desktop {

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

/// Qt asks the server on the window thread too, once it has answered: for the printers, their papers and the job. One
/// that stops answering then would hold each request a minute, and twice over, as CUPS asks again; this puts the same
/// deadline on this thread's connection. AskPrintServer does it whenever the server answers; call it again before
/// a request that may come long after, for which CUPS may have made the connection anew.
void BoundPrintServerWaits();

/// The paper that CUPS keeps with a printer as Qt names it, "queue" or "queue/instance": the instance's own choice
/// where it has one, else the queue's. A PPD's name, such as "A5", or an IPP one, such as "iso_a5_148x210mm"; empty
/// when neither names one. Asks the server on this thread, so ask it only once AskPrintServer has answered.
QString SavedPaper(const QString& printer);

/// Whether the last AskPrintServer, or a request of Qt's since on a thread whose waits it bounded, has had no answer
/// in time: a job that could not begin or end then failed for that.
bool PrintServerWentSilent();

}  // namespace kuralim::desktop
