#include "desktop/print_server.h"

#include <sys/eventfd.h>

#include <QUrl>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "desktop/application.h"
#include "desktop/lazy_library.h"
#include "desktop/waiting.h"

namespace kuralim::desktop {
namespace {

// The few words of the CUPS library and of IPP that the question needs.
constexpr int kGetPrinterAttributes = 0x000B;
constexpr int kGetDefault = 0x4001;
constexpr int kOperationGroup = 0x01;
constexpr int kUriValue = 0x45;
constexpr int kKeywordValue = 0x44;
constexpr int kFirstRefusal = 0x0400;
constexpr int kLastRefusal = 0x04FF;
constexpr int kNotFound = 0x0406;
constexpr int kAnyFamily = 0;

/// The deadline on the connection ends the question by itself; the window thread waits a little longer for it.
constexpr std::chrono::milliseconds kSlack{500};

struct CupsLibrary : LazyLibrary {
    CupsLibrary() : LazyLibrary({"libcups.so.2"}) {}

    using Http = void*;
    using Message = void*;
    using TimeoutCallback = int (*)(Http, void*);

    const char* (*cupsServer)() = reinterpret_cast<decltype(cupsServer)>(Find("cupsServer"));
    int (*ippPort)() = reinterpret_cast<decltype(ippPort)>(Find("ippPort"));
    int (*cupsEncryption)() = reinterpret_cast<decltype(cupsEncryption)>(Find("cupsEncryption"));
    Http (*httpConnect2)(const char*, int, void*, int, int, int, int,
                         int*) = reinterpret_cast<decltype(httpConnect2)>(Find("httpConnect2"));
    void (*httpSetTimeout)(Http, double, TimeoutCallback,
                           void*) = reinterpret_cast<decltype(httpSetTimeout)>(Find("httpSetTimeout"));
    void (*httpClose)(Http) = reinterpret_cast<decltype(httpClose)>(Find("httpClose"));
    Message (*ippNewRequest)(int) = reinterpret_cast<decltype(ippNewRequest)>(Find("ippNewRequest"));
    void* (*ippAddString)(Message, int, int, const char*, const char*,
                          const char*) = reinterpret_cast<decltype(ippAddString)>(Find("ippAddString"));
    Message (*cupsDoRequest)(Http, Message,
                             const char*) = reinterpret_cast<decltype(cupsDoRequest)>(Find("cupsDoRequest"));
    int (*ippGetStatusCode)(Message) = reinterpret_cast<decltype(ippGetStatusCode)>(Find("ippGetStatusCode"));
    void (*ippDelete)(Message) = reinterpret_cast<decltype(ippDelete)>(Find("ippDelete"));
    int (*cupsLastError)() = reinterpret_cast<decltype(cupsLastError)>(Find("cupsLastError"));
};

/// The connection that the CUPS library keeps for each thread, which Qt's printing asks through. A table of its own,
/// for the function that gives it is not among the library's documented ones: without it, the question still works.
struct ThreadConnection : LazyLibrary {
    ThreadConnection() : LazyLibrary({"libcups.so.2"}) {}

    CupsLibrary::Http (*cupsConnect)() = reinterpret_cast<decltype(cupsConnect)>(Find("_cupsConnect"));
    decltype(CupsLibrary::httpSetTimeout) httpSetTimeout =
        reinterpret_cast<decltype(httpSetTimeout)>(Find("httpSetTimeout"));
};

/// A printer's saved choices, which CUPS reads from the user's and the system's option files and from the server.
struct Destinations : LazyLibrary {
    Destinations() : LazyLibrary({"libcups.so.2"}) {}

    struct Option {
        char* name;
        char* value;
    };
    struct Destination {
        char* name;
        char* instance;
        int isDefault;
        int optionCount;
        Option* options;
    };

    Destination* (*cupsGetNamedDest)(void*, const char*, const char*) =
        reinterpret_cast<decltype(cupsGetNamedDest)>(Find("cupsGetNamedDest"));
    const char* (*cupsGetOption)(const char*, int,
                                 Option*) = reinterpret_cast<decltype(cupsGetOption)>(Find("cupsGetOption"));
    void (*cupsFreeDests)(int, Destination*) = reinterpret_cast<decltype(cupsFreeDests)>(Find("cupsFreeDests"));
};

/// What sends a job's document.
struct JobSender : LazyLibrary {
    JobSender() : LazyLibrary({"libcups.so.2"}) {}

    struct Option {
        char* name;
        char* value;
    };

    int (*cupsAddOption)(const char*, const char*, int,
                         Option**) = reinterpret_cast<decltype(cupsAddOption)>(Find("cupsAddOption"));
    void (*cupsFreeOptions)(int, Option*) = reinterpret_cast<decltype(cupsFreeOptions)>(Find("cupsFreeOptions"));
    int (*cupsPrintFile2)(void*, const char*, const char*, const char*, int,
                          Option*) = reinterpret_cast<decltype(cupsPrintFile2)>(Find("cupsPrintFile2"));
    int (*cupsLastError)() = reinterpret_cast<decltype(cupsLastError)>(Find("cupsLastError"));
    using PasswordAsker = const char* (*)(const char*, void*, const char*, const char*, void*);
    void (*cupsSetPasswordCB2)(PasswordAsker,
                               void*) = reinterpret_cast<decltype(cupsSetPasswordCB2)>(Find("cupsSetPasswordCB2"));
    const char* (*cupsGetPassword2)(const char*, void*, const char*, const char*) =
        reinterpret_cast<decltype(cupsGetPassword2)>(Find("cupsGetPassword2"));
    const char* (*cupsUser)() = reinterpret_cast<decltype(cupsUser)>(Find("cupsUser"));
    void (*cupsSetUser)(const char*) = reinterpret_cast<decltype(cupsSetUser)>(Find("cupsSetUser"));
};

const JobSender& Sender() {
    static const auto* library = new JobSender;
    return *library;
}

/// What a job's thread asks of the window thread while the server wants a password.
struct PasswordQuestion {
    WindowThread* windowThread;
    std::string password;
};

/// The CUPS library keeps the user and the way to ask for a password for each thread, and Qt's printing sets them
/// on the window thread: a password that the server wants for a job is asked there, as Qt would ask it.
const char* AskForPassword(const char* prompt, void* http, const char* method, const char* resource, void* asked) {
    auto& question = *static_cast<PasswordQuestion*>(asked);
    const JobSender& cups = Sender();
    const auto [given, password, user] = question.windowThread->Run([&] {
        const char* typed = cups.cupsGetPassword2(prompt, http, method, resource);
        return std::tuple(typed != nullptr, std::string(typed != nullptr ? typed : ""), std::string(cups.cupsUser()));
    });
    cups.cupsSetUser(user.c_str());
    question.password = password;
    return given ? question.password.c_str() : nullptr;
}

const ThreadConnection& Connection() {
    static const auto* connection = new ThreadConnection;
    return *connection;
}

/// Never destroyed: a question left waiting on a silent server may still be using it when the program ends.
const CupsLibrary& Cups() {
    static const auto* library = new CupsLibrary;
    return *library;
}

int OnTimeout(void*, void* timedOut) {
    static_cast<std::atomic<bool>*>(timedOut)->store(true);
    return 0;
}

/// How long a request on the window thread waits after one before it has gone unanswered.
constexpr double kStillSilentSeconds = 0.25;

/// Whether the last question, or a request since on the window thread or a worker that sends a job, has gone
/// unanswered.
std::atomic<bool> gaveUp = false;

int GiveUp(void* http, void*) {
    gaveUp = true;
    // Qt and CUPS go on to their next requests, which would each wait as long again; the next answer of the server
    // to AskPrintServer gives the full wait back.
    Connection().httpSetTimeout(http, kStillSilentSeconds, GiveUp, nullptr);
    return 0;
}

/// Runs on the question's own thread. The CUPS library keeps its state for each thread, so nothing here touches the
/// connection that Qt's printing holds on the window thread.
PrintServerAnswer Ask(const std::string& queue) {
    const CupsLibrary& cups = Cups();
    if (!cups.IsLoaded()) {
        return PrintServerAnswer::NotRunning;
    }
    const auto patience = static_cast<int>(kPrintServerPatience.count());
    void* http = cups.httpConnect2(cups.cupsServer(), cups.ippPort(), nullptr, kAnyFamily, cups.cupsEncryption(), 1,
                                   patience, nullptr);
    if (http == nullptr) {
        return PrintServerAnswer::NotRunning;
    }
    std::atomic<bool> timedOut = false;
    cups.httpSetTimeout(http, patience / 1000.0, OnTimeout, &timedOut);
    void* request = cups.ippNewRequest(queue.empty() ? kGetDefault : kGetPrinterAttributes);
    if (!queue.empty()) {
        const std::string uri = "ipp://localhost/printers/" + queue;
        cups.ippAddString(request, kOperationGroup, kUriValue, "printer-uri", nullptr, uri.c_str());
    }
    cups.ippAddString(request, kOperationGroup, kKeywordValue, "requested-attributes", nullptr, "printer-name");
    void* response = cups.cupsDoRequest(http, request, "/");
    const int status = response != nullptr ? cups.ippGetStatusCode(response) : cups.cupsLastError();
    if (response != nullptr) {
        cups.ippDelete(response);
    }
    cups.httpClose(http);
    const bool answered = response != nullptr || (status >= kFirstRefusal && status <= kLastRefusal);
    if (!answered) {
        return timedOut ? PrintServerAnswer::Silent : PrintServerAnswer::NotRunning;
    }
    return !queue.empty() && status == kNotFound ? PrintServerAnswer::NoSuchQueue : PrintServerAnswer::Yes;
}

/// What the question's thread and the window thread share; whichever ends last frees it.
struct Question {
    std::mutex lock;
    /// Guarded by `lock`, like the answer.
    bool answered = false;
    PrintServerAnswer answer = PrintServerAnswer::Silent;
    /// Readable once answered.
    Descriptor done{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
};

}  // namespace

PrintServerAnswer AskPrintServer(const QString& queue) {
    auto question = std::make_shared<Question>();
    // Qt names a printer's instances, its settings saved under names of their own, "queue/instance".
    const std::string name = QUrl::toPercentEncoding(queue.section('/', 0, 0)).toStdString();
    // Detached: on a server that never answers, the thread ends at its deadline, after the window thread has gone on.
    std::thread([question, name] {
        const PrintServerAnswer answer = Ask(name);
        const std::scoped_lock held(question->lock);
        question->answer = answer;
        question->answered = true;
        ::eventfd_write(question->done.Number(), 1);
    }).detach();
    {
        const WaitCursor busy;
        WaitUntilReadable(question->done.Number(), kPrintServerPatience + kSlack);
    }
    std::unique_lock held(question->lock);
    const PrintServerAnswer answer = question->answered ? question->answer : PrintServerAnswer::Silent;
    held.unlock();
    if (answer == PrintServerAnswer::Yes || answer == PrintServerAnswer::NoSuchQueue) {
        BoundPrintServerWaits();
    } else {
        gaveUp = answer == PrintServerAnswer::Silent;
    }
    return answer;
}

void BoundPrintServerWaits() {
    gaveUp = false;
    const ThreadConnection& connection = Connection();
    if (!connection.IsLoaded()) {
        return;
    }
    if (void* http = connection.cupsConnect()) {
        connection.httpSetTimeout(http, static_cast<double>(kPrintServerPatience.count()) / 1000.0, GiveUp, nullptr);
    }
}

bool SendToQueue(const QueueJob& job, WindowThread& windowThread) {
    const JobSender& cups = Sender();
    if (!cups.IsLoaded()) {
        return false;
    }
    // The CUPS library keeps a connection for each thread, and this thread's may be new.
    BoundPrintServerWaits();
    cups.cupsSetUser(job.user.c_str());
    PasswordQuestion question{.windowThread = &windowThread, .password = {}};
    cups.cupsSetPasswordCB2(AskForPassword, &question);
    int count = 0;
    JobSender::Option* options = nullptr;
    for (const auto& [name, value] : job.options) {
        count = cups.cupsAddOption(name.c_str(), value.c_str(), count, &options);
    }
    const int id = cups.cupsPrintFile2(nullptr, job.queue.c_str(), job.file.c_str(), job.title.c_str(), count, options);
    const bool took = id > 0 && cups.cupsLastError() < kFirstRefusal;
    cups.cupsFreeOptions(count, options);
    cups.cupsSetPasswordCB2(nullptr, nullptr);
    return took;
}

std::string PrintServerUser() {
    const JobSender& cups = Sender();
    return cups.IsLoaded() ? std::string(cups.cupsUser()) : std::string();
}

QString SavedPaper(const QString& printer) {
    static const auto* library = new Destinations;
    if (!library->IsLoaded()) {
        return {};
    }
    const QByteArray queue = printer.section('/', 0, 0).toUtf8();
    const QByteArray instance = printer.section('/', 1).toUtf8();
    // An instance starts from its queue's choices, and may have none of its own.
    std::vector<const char*> asked{nullptr};
    if (!instance.isEmpty()) {
        asked.insert(asked.begin(), instance.constData());
    }
    for (const char* named : asked) {
        Destinations::Destination* destination = library->cupsGetNamedDest(nullptr, queue.constData(), named);
        if (destination == nullptr) {
            continue;
        }
        QString paper;
        for (const char* option : {"media", "PageSize"}) {
            if (const char* value = library->cupsGetOption(option, destination->optionCount, destination->options)) {
                // A list of media names the paper first, then its source or kind.
                paper = QString::fromUtf8(value).section(',', 0, 0).trimmed();
                break;
            }
        }
        library->cupsFreeDests(1, destination);
        if (!paper.isEmpty()) {
            return paper;
        }
    }
    return {};
}

bool PrintServerWentSilent() {
    return gaveUp;
}

}  // namespace kuralim::desktop
