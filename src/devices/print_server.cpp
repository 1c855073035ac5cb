#include "devices/print_server.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QThread>
#include <QUrl>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "base/descriptor.h"
#include "base/file.h"
#include "base/own_files.h"
#include "base/places.h"
#include "desktop/application.h"
#include "desktop/waiting.h"
#include "devices/lazy_library.h"
#include "devices/print_server_relay.h"

namespace kuralim::desktop {
namespace {

/// The deadline on the connection ends the question by itself; the window thread waits a little longer for it.
constexpr std::chrono::milliseconds kSlack{500};

/// How long a connection waits once its deadline has passed: CUPS asks again after it has given up, and each such
/// request has had its wait already.
constexpr double kNoLongerSeconds = 0.01;

struct CupsLibrary : LazyLibrary {
    CupsLibrary() : LazyLibrary({"libcups.so.2"}) {}

    KURALIM_LAZY_FUNCTION(cupsAddOption);
    KURALIM_LAZY_FUNCTION(cupsCancelJob2);
    KURALIM_LAZY_FUNCTION(cupsCreateJob);
    KURALIM_LAZY_FUNCTION(cupsFinishDocument);
    KURALIM_LAZY_FUNCTION(cupsDoRequest);
    KURALIM_LAZY_FUNCTION(cupsEncryption);
    KURALIM_LAZY_FUNCTION(cupsFreeDests);
    KURALIM_LAZY_FUNCTION(cupsFreeOptions);
    KURALIM_LAZY_FUNCTION(cupsGetFd);
    KURALIM_LAZY_FUNCTION(cupsGetNamedDest);
    KURALIM_LAZY_FUNCTION(cupsGetOption);
    KURALIM_LAZY_FUNCTION(cupsLastError);
    KURALIM_LAZY_FUNCTION(cupsStartDocument);
    KURALIM_LAZY_FUNCTION(cupsWriteRequestData);
    KURALIM_LAZY_FUNCTION(cupsServer);
    KURALIM_LAZY_FUNCTION(cupsSetPasswordCB2);
    KURALIM_LAZY_FUNCTION(cupsSetServer);
    KURALIM_LAZY_FUNCTION(cupsSetUser);
    KURALIM_LAZY_FUNCTION(cupsUser);
    KURALIM_LAZY_FUNCTION(httpClose);
    KURALIM_LAZY_FUNCTION(httpConnect2);
    KURALIM_LAZY_FUNCTION(httpEncode64_2);
    KURALIM_LAZY_FUNCTION(httpSetAuthString);
    KURALIM_LAZY_FUNCTION(httpSetTimeout);
    KURALIM_LAZY_FUNCTION(ippAddString);
    KURALIM_LAZY_FUNCTION(ippDelete);
    KURALIM_LAZY_FUNCTION(ippGetStatusCode);
    KURALIM_LAZY_FUNCTION(ippNewRequest);
    KURALIM_LAZY_FUNCTION(ippPort);
};

/// Never destroyed: a question left waiting on a silent server may still be using it when the program ends.
const CupsLibrary& Cups() {
    static const auto* library = new CupsLibrary;
    return *library;
}

/// Whether the server turned the request away, which is an answer all the same.
bool IsRefusal(int status) {
    return status >= IPP_STATUS_ERROR_BAD_REQUEST && status < IPP_STATUS_ERROR_INTERNAL;
}

/// Whether the last question, a request since on the window thread or a job sent since has gone unanswered.
std::atomic<bool> gaveUp = false;
std::atomic<int> deadlinesReached = 0;

void GiveUp() {
    gaveUp = true;
    ++deadlinesReached;
}

/// A connection of this program's own to the print server, whose waits end at the deadline.
class Connection {
public:
    /// To the server that CUPS names for this thread. Closed when none takes the connection.
    Connection() : Connection(Cups().cupsServer()) {}
    explicit Connection(const std::string& server) : m_cups(Cups()) {
        const auto patience = static_cast<int>(kPrintServerPatience.count());
        m_http = m_cups.httpConnect2(server.c_str(), m_cups.ippPort(), nullptr, AF_UNSPEC, m_cups.cupsEncryption(), 1,
                                     patience, nullptr);
        if (m_http != nullptr) {
            m_cups.httpSetTimeout(m_http, patience / 1000.0, OnDeadline, this);
        }
    }
    ~Connection() {
        if (m_http != nullptr) {
            m_cups.httpClose(m_http);
        }
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    http_t* Http() const { return m_http; }
    bool IsOpen() const { return m_http != nullptr; }
    /// Whether a wait has reached the deadline.
    bool TimedOut() const { return m_timedOut; }

private:
    static int OnDeadline(http_t* http, void* connection) {
        auto& self = *static_cast<Connection*>(connection);
        self.m_timedOut = true;
        self.m_cups.httpSetTimeout(http, kNoLongerSeconds, OnDeadline, connection);
        return 0;
    }

    const CupsLibrary& m_cups;
    http_t* m_http = nullptr;
    std::atomic<bool> m_timedOut = false;
};

/// Runs on the question's own thread. The CUPS library keeps its state for each thread, so nothing here touches the
/// connection that Qt's printing holds on the window thread.
PrintServerAnswer Ask(const std::string& queue) {
    const CupsLibrary& cups = Cups();
    if (!cups.IsLoaded()) {
        return PrintServerAnswer::NotRunning;
    }
    const Connection connection;
    if (!connection.IsOpen()) {
        return PrintServerAnswer::NotRunning;
    }
    ipp_t* request = cups.ippNewRequest(queue.empty() ? IPP_OP_CUPS_GET_DEFAULT : IPP_OP_GET_PRINTER_ATTRIBUTES);
    if (!queue.empty()) {
        const std::string uri = "ipp://localhost/printers/" + queue;
        cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
    }
    cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
    ipp_t* response = cups.cupsDoRequest(connection.Http(), request, "/");
    const int status = response != nullptr ? cups.ippGetStatusCode(response) : cups.cupsLastError();
    if (response != nullptr) {
        cups.ippDelete(response);
    }
    if (response == nullptr && !IsRefusal(status)) {
        return connection.TimedOut() ? PrintServerAnswer::Silent : PrintServerAnswer::NotRunning;
    }
    return !queue.empty() && status == IPP_STATUS_ERROR_NOT_FOUND ? PrintServerAnswer::NoSuchQueue
                                                                  : PrintServerAnswer::Yes;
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

/// Where the relay for Qt's requests listens: in the temporary folder, named for its owner as OwnFile names its files,
/// so that the next start of any program removes one that a killed run left, for a socket's name has room for little
/// more than a hundred bytes. Empty where the folder's name leaves no room.
constexpr char kRelayPrefix[] = "PRS";

std::string RelaySocket() {
    std::string socket = (TempFolder() / OwnFile::NameOf(kRelayPrefix, ::getpid(), 1, "")).Native();
    constexpr std::size_t kLongestSocketName = 100;
    return socket.size() <= kLongestSocketName ? socket : std::string();
}

/// Made on the window thread, the first time the server answers.
std::atomic<PrintServerRelay*> theRelay = nullptr;

/// Points the window thread's requests, which are Qt's, at the relay for the server that CUPS names there; for the
/// window thread, once the server has answered. False where the relay's thread could not start for want of memory.
bool RelayQtsRequests() {
    const CupsLibrary& cups = Cups();
    PrintServerRelay* relay = theRelay;
    const std::string named = cups.cupsServer();
    if (relay != nullptr && named == relay->Socket()) {
        relay->Trust();
        return true;
    }
    // Another server has been named since, or none has been relayed yet. A server on the network is asked directly.
    if (named.empty() || named.front() != '/') {
        return true;
    }
    if (relay == nullptr) {
        const std::string socket = RelaySocket();
        if (socket.empty()) {
            return true;
        }
        // Those that killed runs of earlier builds left, named without their owner's mark.
        RemoveLeftRelaySockets(TempFolder().Native(), kRelayPrefix);
        // Without the relay, Qt's requests go to the server unbounded, as CUPS makes them.
        const Result<PrintServerRelay*> started = PrintServerRelay::Start(socket, named, kPrintServerPatience, GiveUp);
        if (!started) {
            return started.Error().Code() != ENOMEM;
        }
        relay = *started;
        theRelay = relay;
        static const std::string removed = socket;
        std::atexit([] { ::unlink(removed.c_str()); });
    } else {
        relay->Forward(named);
    }
    relay->Trust();
    cups.cupsSetServer(relay->Socket().c_str());
    return true;
}

/// Wipes a password that CUPS has taken: it keeps its own copy for the connection, and none stays here.
void Forget(std::string& password) {
    ::explicit_bzero(password.data(), password.size());
    password.clear();
}

/// Set while this thread tries a login of its own: CUPS then asks nobody.
thread_local bool tryingALogin = false;

/// The login that the user last gave in this run for each server, once the server took it: every later request of
/// the run, of any thread, is given it without a question, in the name of its user. Never destroyed, like the copies
/// that CUPS keeps.
struct RememberedLogin {
    std::string server;
    PrintServerLogin login;
};

std::mutex rememberedLock;

std::vector<RememberedLogin>& RememberedLogins() {
    static auto* logins = new std::vector<RememberedLogin>;
    return *logins;
}

std::optional<PrintServerLogin> Remembered(const std::string& server) {
    const std::scoped_lock held(rememberedLock);
    for (const RememberedLogin& remembered : RememberedLogins()) {
        if (remembered.server == server) {
            return remembered.login;
        }
    }
    return std::nullopt;
}

void ForgetRemembered(const std::string& server) {
    const std::scoped_lock held(rememberedLock);
    std::erase_if(RememberedLogins(), [&](RememberedLogin& old) {
        const bool same = old.server == server;
        if (same) {
            Forget(old.login.password);
        }
        return same;
    });
}

void Remember(const std::string& server, const PrintServerLogin& login) {
    ForgetRemembered(server);
    const std::scoped_lock held(rememberedLock);
    RememberedLogins().push_back({.server = server, .login = login});
}

/// The password last handed to CUPS on this thread, which CUPS copies as the callback returns.
const char* HandOver(const std::string& password) {
    thread_local std::string handed;
    Forget(handed);
    handed = password;
    return handed.c_str();
}

/// The queue of a resource that CUPS asks a login for: "/printers/NAME", or its driver, "/printers/NAME.ppd".
std::string QueueOf(const char* resource) {
    const std::string asked = resource != nullptr ? resource : "";
    const std::string queue = asked.substr(asked.rfind('/') + 1);
    return queue.substr(0, queue.find('.'));
}

enum class Verdict { Taken, Refused, Unknown };

/// Gives CUPS no password, instead of asking for one on a terminal as it would.
const char* NoLogin(const char*, http_t*, const char*, const char*, void*) {
    return nullptr;
}

/// Whether a queue's driver is what CUPS asks the login for: "/printers/NAME.ppd".
bool IsDriver(const std::string& resource) {
    return resource.ends_with(".ppd");
}

/// Whether `server` takes `login` for `queue`, or for its driver where `resource` is that: one request of this
/// program's own, with the login in its header, so that a wrong password is tried once, not as many times as CUPS
/// would try it again. On the thread that tries it.
Verdict TryLoginHere(const std::string& server, const std::string& queue, const PrintServerLogin& login,
                     const std::string& resource) {
    const CupsLibrary& cups = Cups();
    const Connection connection(server);
    if (!connection.IsOpen()) {
        return Verdict::Unknown;
    }
    const std::string pair = login.user + ':' + login.password;
    std::string encoded(pair.size() * 4 / 3 + 8, '\0');
    cups.httpEncode64_2(encoded.data(), static_cast<int>(encoded.size()), pair.data(), static_cast<int>(pair.size()));
    cups.httpSetAuthString(connection.Http(), "Basic", encoded.c_str());
    ::explicit_bzero(encoded.data(), encoded.size());
    if (IsDriver(resource)) {
        // Fetched as Qt fetches it; a queue without one has none to give.
        const Descriptor nowhere(::open("/dev/null", O_WRONLY | O_CLOEXEC));
        tryingALogin = true;
        const http_status_t got = cups.cupsGetFd(connection.Http(), resource.c_str(), nowhere.Number());
        tryingALogin = false;
        if (got == HTTP_STATUS_OK || got == HTTP_STATUS_NOT_FOUND || got == HTTP_STATUS_NOT_MODIFIED) {
            return Verdict::Taken;
        }
        return got == HTTP_STATUS_UNAUTHORIZED || got == HTTP_STATUS_FORBIDDEN ||
                       got == HTTP_STATUS_CUPS_AUTHORIZATION_CANCELED
                   ? Verdict::Refused
                   : Verdict::Unknown;
    }
    ipp_t* request = cups.ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    const std::string printer = "/printers/" + queue;
    const std::string uri = "ipp://localhost" + printer;
    cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
    cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, login.user.c_str());
    cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
    tryingALogin = true;
    ipp_t* response = cups.cupsDoRequest(connection.Http(), request, printer.c_str());
    tryingALogin = false;
    const int status = response != nullptr ? cups.ippGetStatusCode(response) : cups.cupsLastError();
    if (response != nullptr) {
        cups.ippDelete(response);
    }
    if (status < IPP_STATUS_ERROR_BAD_REQUEST || status == IPP_STATUS_ERROR_NOT_FOUND) {
        return Verdict::Taken;
    }
    const bool refused = status == IPP_STATUS_ERROR_FORBIDDEN || status == IPP_STATUS_ERROR_NOT_AUTHENTICATED ||
                         status == IPP_STATUS_ERROR_NOT_AUTHORIZED ||
                         status == IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED;
    return refused ? Verdict::Refused : Verdict::Unknown;
}

/// TryLoginHere; the window thread waits for it as for every answer of the server, repainting, its input dropped.
Verdict TryLogin(const std::string& server, const std::string& queue, const PrintServerLogin& login,
                 const std::string& resource = {}) {
    const QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() != application->thread()) {
        return TryLoginHere(server, queue, login, resource);
    }
    const WaitCursor busy;
    try {
        return WaitForWork([&] {
            // The thread's own state of CUPS, which knows no question of the program's.
            Cups().cupsSetPasswordCB2(NoLogin, nullptr);
            return TryLoginHere(server, queue, login, resource);
        });
    } catch (const std::system_error&) {
        // The thread could not start for want of memory: the request that wants the login finds out.
        return Verdict::Unknown;
    }
}

/// Where CUPS last asked on this thread, with what was handed over: it asks again for the same request when the
/// server refused that.
struct LastHandedOver {
    const void* http = nullptr;
    std::string resource;
    /// How many times in a row it was asked for there.
    int times = 0;
};

/// The password that the remembered login gives this request, in the name of its user, unless the server has just
/// refused it: then it is tried once more, for the connection may merely be a new one at the same address, and
/// forgotten when it is refused.
std::optional<std::string> FromMemory(const std::string& server, const std::string& queue, const void* http,
                                      const char* resource, LastHandedOver& last) {
    std::optional<PrintServerLogin> login = Remembered(server);
    if (!login) {
        return std::nullopt;
    }
    const std::string asked = resource != nullptr ? resource : "";
    const bool again = last.http == http && last.resource == asked;
    // A server that refuses for a request what it takes for the queue would be asked without end. Qt fetches a
    // queue's driver many times over on one connection, each fetch asking anew: the driver itself is tried instead.
    const bool driver = IsDriver(asked);
    if (again && ((!driver && last.times > 1) || TryLogin(server, queue, *login, asked) == Verdict::Refused)) {
        ForgetRemembered(server);
        Forget(login->password);
        last = {};
        return std::nullopt;
    }
    last = {.http = http, .resource = asked, .times = again && !driver ? last.times + 1 : 1};
    Cups().cupsSetUser(login->user.c_str());
    return std::move(login->password);
}

/// Asks for the print server's logins; for the window thread only.
PrintServerLoginQuestion& LoginQuestion() {
    static auto* question = new PrintServerLoginQuestion;
    return *question;
}

/// What a job's thread asks of the window thread while the server wants a login.
struct LoginAsked {
    WindowThread* windowThread;
    std::string queue;
    LastHandedOver last;
};

/// The window thread's part: asks the user, and gives nothing when there is none to ask.
std::optional<PrintServerLogin> AskTheUser(const std::string& queue, const std::string& user, bool again) {
    const PrintServerLoginQuestion& question = LoginQuestion();
    return question ? question(queue, user, again) : std::nullopt;
}

/// The question and its answer, shared by the job's thread and the window thread; whichever ends last frees it.
struct LoginHandover {
    std::mutex lock;
    std::condition_variable changed;
    /// Guarded by `lock`, like the rest.
    bool taken = false;
    bool abandoned = false;
    bool answered = false;
    std::optional<PrintServerLogin> login;
};

/// Asks the user on the window thread, from a job's thread. Nothing when the user declines, or when the window
/// thread does not take the question in time, as once the program has been told to end.
std::optional<PrintServerLogin> AskTheUserFrom(WindowThread& windowThread, const std::string& queue,
                                               const std::string& user, bool again) {
    auto handover = std::make_shared<LoginHandover>();
    windowThread.Post([handover, queue, user, again] {
        {
            const std::scoped_lock held(handover->lock);
            if (handover->abandoned) {
                return;
            }
            handover->taken = true;
        }
        std::optional<PrintServerLogin> login = AskTheUser(queue, user, again);
        const std::scoped_lock held(handover->lock);
        handover->login = std::move(login);
        handover->answered = true;
        handover->changed.notify_all();
    });
    std::unique_lock held(handover->lock);
    if (!handover->changed.wait_for(held, kPrintServerPatience, [&] { return handover->taken; })) {
        handover->abandoned = true;
        return std::nullopt;
    }
    handover->changed.wait(held, [&] { return handover->answered; });
    return std::move(handover->login);
}

/// Asks with `ask` until the server takes the login given, and remembers it for the rest of the run. A login the
/// server refuses is asked again, in the words for that.
template <class Ask>
const char* AskUntilTaken(const std::string& server, const std::string& queue, const void* http, const char* resource,
                          LastHandedOver& last, Ask ask) {
    const CupsLibrary& cups = Cups();
    std::string user = cups.cupsUser();
    for (bool again = false;; again = true) {
        std::optional<PrintServerLogin> login = ask(user, again);
        if (!login) {
            return nullptr;
        }
        if (TryLogin(server, queue, *login) == Verdict::Refused) {
            // Asked again with the name that the user gave.
            user = login->user;
            Forget(login->password);
            continue;
        }
        cups.cupsSetUser(login->user.c_str());
        Remember(server, *login);
        last = {.http = http, .resource = resource != nullptr ? resource : "", .times = 1};
        const char* handed = HandOver(login->password);
        Forget(login->password);
        return handed;
    }
}

/// Runs on a job's thread, which CUPS calls back when the server wants a login for the job; the window thread takes
/// the question as it waits for the job.
const char* AskForLogin(const char*, http_t* http, const char*, const char* resource, void* asked) {
    if (tryingALogin) {
        return nullptr;
    }
    auto& job = *static_cast<LoginAsked*>(asked);
    const CupsLibrary& cups = Cups();
    const std::string server = cups.cupsServer();
    if (const std::optional<std::string> password = FromMemory(server, job.queue, http, resource, job.last)) {
        return HandOver(*password);
    }
    return AskUntilTaken(server, job.queue, http, resource, job.last, [&job](const std::string& user, bool again) {
        return AskTheUserFrom(*job.windowThread, job.queue, user, again);
    });
}

/// Qt's own requests on the window thread, when the server wants a login for them.
const char* AskForLoginHere(const char*, http_t* http, const char*, const char* resource, void*) {
    if (tryingALogin) {
        return nullptr;
    }
    const CupsLibrary& cups = Cups();
    const std::string server = cups.cupsServer();
    const std::string queue = QueueOf(resource);
    static LastHandedOver last;
    if (const std::optional<std::string> password = FromMemory(server, queue, http, resource, last)) {
        return HandOver(*password);
    }
    // Qt asks for a driver several times over: a user who has declined once is not asked again for that queue.
    static std::set<std::string> declined;
    if (declined.contains(queue)) {
        return nullptr;
    }
    const char* handed =
        AskUntilTaken(server, queue, http, resource, last,
                      [&queue](const std::string& user, bool again) { return AskTheUser(queue, user, again); });
    if (handed == nullptr) {
        declined.insert(queue);
    }
    return handed;
}

/// Makes the job and sends its document under the job's title: CUPS would name the document by its file.
bool SendDocument(http_t* http, const QueueJob& job, int count, cups_option_t* options) {
    const CupsLibrary& cups = Cups();
    const Result<File> document = File::Open(Path::FromUtf8(job.file));
    if (!document) {
        return false;
    }
    const int id = cups.cupsCreateJob(http, job.queue.c_str(), job.title.c_str(), count, options);
    if (id <= 0) {
        return false;
    }
    bool sent = cups.cupsStartDocument(http, job.queue.c_str(), id, job.title.c_str(), CUPS_FORMAT_AUTO, 1) ==
                HTTP_STATUS_CONTINUE;
    if (sent) {
        constexpr std::size_t kChunk = 64 * 1024;
        for (std::uint64_t offset = 0; sent && offset < document->Size(); offset += kChunk) {
            const Result<Bytes> chunk = document->Read(offset, kChunk);
            sent = chunk && !chunk->empty() &&
                   cups.cupsWriteRequestData(http, reinterpret_cast<const char*>(chunk->data()), chunk->size()) ==
                       HTTP_STATUS_CONTINUE;
        }
        // Finished all the same, which ends the request on the connection; a half-sent job is then taken back.
        sent = cups.cupsFinishDocument(http, job.queue.c_str()) < IPP_STATUS_ERROR_BAD_REQUEST && sent;
    }
    if (!sent) {
        cups.cupsCancelJob2(http, job.queue.c_str(), id, 0);
    }
    return sent && cups.cupsLastError() < IPP_STATUS_ERROR_BAD_REQUEST;
}

}  // namespace

PrintServerAnswer AskPrintServer(const QString& queue) {
    auto question = std::make_shared<Question>();
    // Qt names a printer's instances, its settings saved under names of their own, "queue/instance".
    const std::string name = QUrl::toPercentEncoding(queue.section('/', 0, 0)).toStdString();
    // Detached: on a server that never answers, the thread ends at its deadline, after the window thread has gone on.
    // Its stack is mapped as it starts, which fails in a program short of address space.
    try {
        std::thread([question, name] {
            const PrintServerAnswer answer = Ask(name);
            const std::scoped_lock held(question->lock);
            question->answer = answer;
            question->answered = true;
            ::eventfd_write(question->done.Number(), 1);
        }).detach();
    } catch (const std::system_error&) {
        return PrintServerAnswer::NoMemory;
    }
    {
        const WaitCursor busy;
        WaitUntilReadable(question->done.Number(), kPrintServerPatience + kSlack);
    }
    std::unique_lock held(question->lock);
    const PrintServerAnswer answer = question->answered ? question->answer : PrintServerAnswer::Silent;
    held.unlock();
    gaveUp = false;
    if (answer == PrintServerAnswer::Silent) {
        GiveUp();
    }
    if ((answer == PrintServerAnswer::Yes || answer == PrintServerAnswer::NoSuchQueue) && !RelayQtsRequests()) {
        return PrintServerAnswer::NoMemory;
    }
    return answer;
}

void AskPrintServerLoginsWith(PrintServerLoginQuestion question) {
    LoginQuestion() = std::move(question);
    // Qt's printing sets a question of its own for the window thread as it starts, in English.
    if (const CupsLibrary& cups = Cups(); cups.IsLoaded()) {
        cups.cupsSetPasswordCB2(AskForLoginHere, nullptr);
    }
}

bool SendToQueue(const QueueJob& job, WindowThread& windowThread) {
    const CupsLibrary& cups = Cups();
    if (!cups.IsLoaded()) {
        return false;
    }
    // CUPS also looks the queue up as it makes the job, on the connection that it keeps for this thread: where the
    // relay serves the server, the whole job goes through it, and one deadline ends all of it. A server on the
    // network gets a connection of the job's own, with the deadline on the job's requests.
    std::optional<Connection> own;
    http_t* http = CUPS_HTTP_DEFAULT;
    if (PrintServerRelay* relay = theRelay; relay != nullptr && relay->ForwardsTo(cups.cupsServer())) {
        cups.cupsSetServer(relay->Socket().c_str());
    } else {
        own.emplace();
        if (!own->IsOpen()) {
            return false;
        }
        http = own->Http();
    }
    cups.cupsSetUser(job.user.c_str());
    LoginAsked asked{.windowThread = &windowThread, .queue = job.queue, .last = {}};
    cups.cupsSetPasswordCB2(AskForLogin, &asked);
    int count = 0;
    cups_option_t* options = nullptr;
    for (const auto& [name, value] : job.options) {
        count = cups.cupsAddOption(name.c_str(), value.c_str(), count, &options);
    }
    const bool took = SendDocument(http, job, count, options);
    cups.cupsFreeOptions(count, options);
    cups.cupsSetPasswordCB2(nullptr, nullptr);
    if (own && own->TimedOut()) {
        GiveUp();
    }
    return took;
}

std::string PrintServerUser() {
    const CupsLibrary& cups = Cups();
    return cups.IsLoaded() ? std::string(cups.cupsUser()) : std::string();
}

QString SavedPaper(const QString& printer) {
    const CupsLibrary& cups = Cups();
    if (!cups.IsLoaded()) {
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
        cups_dest_t* destination = cups.cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(), named);
        if (destination == nullptr) {
            continue;
        }
        QString paper;
        for (const char* option : {"media", "PageSize"}) {
            if (const char* value = cups.cupsGetOption(option, destination->num_options, destination->options)) {
                // A list of media names the paper first, then its source or kind.
                paper = QString::fromUtf8(value).section(',', 0, 0).trimmed();
                break;
            }
        }
        cups.cupsFreeDests(1, destination);
        if (!paper.isEmpty()) {
            return paper;
        }
    }
    return {};
}

QString DefaultDestination() {
    const CupsLibrary& cups = Cups();
    if (!cups.IsLoaded()) {
        return {};
    }
    cups_dest_t* destination = cups.cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (destination == nullptr) {
        return {};
    }
    QString name = QString::fromUtf8(destination->name);
    if (destination->instance != nullptr && *destination->instance != '\0') {
        name += '/' + QString::fromUtf8(destination->instance);
    }
    cups.cupsFreeDests(1, destination);
    return name;
}

bool PrintServerWentSilent() {
    return gaveUp;
}

int PrintServerDeadlinesReached() {
    return deadlinesReached;
}

}  // namespace kuralim::desktop
