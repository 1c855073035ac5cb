#pragma once

#include <QSize>
#include <QStringList>
#include <initializer_list>
#include <optional>
#include <vector>

#include "base/process.h"
#include "kit/places.h"

namespace kuralim::kit {

class DesktopWindow;

/// A CUPS server of the test's own. Its printers are paused, so the documents stay in its spool folder. Programs
/// find it through $CUPS_SERVER set to `Socket()`.
class PrintServer {
public:
    /// What the queue's driver description says of its colours: none at all, or that it prints in colour or in grey;
    /// the samples are the drivers that CUPS ships for a colour ink jet and a grey laser printer. A refusing queue
    /// has the colour sample driver and does not accept jobs, so the server turns every job away, whatever filters
    /// the machine has. The queues of the colour and grey descriptions take A4, those of A5 and Letter their papers.
    /// A guarded queue has no driver and wants a login for each job and each question about it: any user's name, with
    /// the password kGuardedPassword; the server asks again for any other. The descriptions name models of their own,
    /// by their colours and papers. A class has no driver and prints on the first of the other queues given.
    enum class Queue {
        WithoutDriver,
        Colour,
        Grey,
        SampleColour,
        SampleGrey,
        Refusing,
        OnA5,
        OnLetter,
        Guarded,
        Class
    };

    static constexpr char kGuardedPassword[] = "sakura-2ban";

    /// Which of the printers is the system's default.
    enum class Default { First, None };

    /// One printer of each kind given, named by `NameOf`.
    explicit PrintServer(std::initializer_list<Queue> queues = {Queue::WithoutDriver}, Default choice = Default::First);
    explicit PrintServer(Queue queue) : PrintServer({queue}) {}
    ~PrintServer();
    PrintServer(const PrintServer&) = delete;
    PrintServer& operator=(const PrintServer&) = delete;

    static QString NameOf(Queue queue);
    /// The make and model that the server gives a queue, as Qt's setup shows it; empty for the sample drivers.
    static QString ModelOf(Queue queue);

    Path Socket() const { return m_folder / "socket"; }

    /// Points this program's printing at the server. CUPS reads $CUPS_SERVER once for each thread, and this one may
    /// have asked another server before.
    void Use() const;

    /// How the user's settings name an instance: as the user's default printer, as `lpoptions -d` writes it, or as one
    /// with options of its own only, as `lpoptions -p` writes it, which leaves the server's default the user's.
    enum class Line { Default, Dest };

    /// Saves an instance of a queue, with options such as "media=A5", as `line` says. Programs read it with
    /// $CUPS_SERVERROOT set to `ClientSettings()`.
    void SaveInstance(Queue queue, const QString& instance, const QString& options, Line line = Line::Default) const;
    Path ClientSettings() const { return m_folder / "client"; }

    /// Ends the server as a failing one would end, with its socket left behind.
    void Stop();
    /// Lets the server hang: it keeps its callers connected and answers none of them until it goes on.
    void Freeze();
    /// Lets it go on, and waits until it answers again: a program that asks it before, which waits a few seconds
    /// for it on a loaded machine, finds it silent still, and rightly says so.
    void GoOn();
    /// Takes a printer away, as an administrator who deletes its queue would.
    void Remove(Queue queue);

    /// The text on each sheet of a job, counted from 1 over all printers. With $KURALIM_SHOTS its sheets are saved
    /// there as pictures named `<shots><job>-<sheet>.png`.
    QStringList Sheets(int job, const QString& shots = "print-job") const;

    /// The name of the printer that a job was sent to, or empty when there is no such job.
    QString PrinterOf(int job) const;

    /// The size of a job's first sheet in points, rounded; empty when there is no such job.
    QSize PaperOf(int job) const;

    /// The name that a job's document was given, or empty when there is no such job.
    QString DocumentOf(int job) const;

    /// Whether a job was sent with the given attribute, such as "page-ranges", whatever its value.
    bool JobHasAttribute(int job, const QString& attribute) const;

    /// Whether any sheet of a job shows a colour other than grey.
    bool HasColour(int job) const;

    /// How many times the server has refused a password.
    int RefusedLogins() const;

private:
    void Start();

    std::vector<Queue> m_queues;
    Default m_default;
    ScratchFolder m_folder;
    std::optional<Process> m_server;
};

/// Picks each queue in turn in Qt's printer setup: 「タイプ:」 then names that queue's model, no longer the one shown
/// before. Gives the queue picked last.
PrintServer::Queue ExpectTheTypeToFollow(DesktopWindow& setup, PrintServer::Queue shown,
                                         const std::vector<PrintServer::Queue>& picks);

}  // namespace kuralim::kit
