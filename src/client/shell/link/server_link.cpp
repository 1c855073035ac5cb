#include "client/shell/link/server_link.h"

#include <poll.h>

#include <algorithm>
#include <system_error>
#include <utility>

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include "base/format.h"
#include "base/steady_clock.h"
#include "desktop/waiting.h"
#include "desktop/window_link.h"

namespace kuralim::client {
namespace {

constexpr std::size_t kMaxTagValue = 999;
/// A peer that never ends its line is given up on here.
constexpr std::size_t kMaxLine = 64 * 1024;

LinkFailure SetUpFailure(const Sjis& detail) {
    return {
        "ネットワークに問題があります。\nクラリムを終了し、もう一度、開始し直して下さい。\n"
        "このメッセージが繰り返し出る場合は、次のエラー内容を\nメモにとり、管理者の人に相談して下さい。",
        detail};
}

LinkFailure ExchangeFailure() {
    return {
        "ノートサーバとの通信に問題があります。\nクラリムを終了し、もう一度、同じ学年・組・番号で\n"
        "利用を開始してみてください。\nこのメッセージが繰り返し出る場合は、次のエラー内容を\n"
        "メモにとり、管理者の人に相談して下さい。",
        "ノートサーバとの通信に問題があります。"};
}

/// A line that begins "+++" ends a list, like the frame "+++", whatever follows it.
bool BeginsEndOfList(const Sjis& unread) {
    return unread.Raw().starts_with(kEndOfData);
}

Sjis WithoutControlMarks(const Sjis& line) {
    std::string bytes = line.Raw();
    std::erase_if(bytes, [](char byte) { return byte == '\r' || byte == '\x1A'; });
    return Sjis::FromBytes(bytes);
}

/// A server PC that does not answer at all.
constexpr std::chrono::seconds kConnectLimit{10};

/// Most replies come within this; only a longer wait lets the windows repaint, which may run work that was queued.
constexpr std::chrono::milliseconds kQuickReply{100};

/// Waits until SteadyNow has reached `end`. The quick reply is awaited on the system's clock, which a test's clock that
/// stands still would never let end.
bool AwaitOnEventLoop(int descriptor, std::chrono::steady_clock::time_point end, short events,
                      const std::function<void()>& beforeLongWait) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - SteadyNow());
    const std::chrono::milliseconds quick = std::clamp(left, std::chrono::milliseconds(0), kQuickReply);
    pollfd polled{.fd = descriptor, .events = events, .revents = 0};
    if (::poll(&polled, 1, static_cast<int>(quick.count())) == 1) {
        return true;
    }
    if (beforeLongWait) {
        beforeLongWait();
    }
    // Another program's command would begin an exchange in the middle of this one.
    const desktop::CommandHold hold;
    return events == POLLIN ? desktop::WaitUntilReadable(descriptor, end) : desktop::WaitUntilWritable(descriptor, end);
}

/// Calls `seen` for each window shown and each key or button pressed.
class PupilWatch : public QObject {
public:
    explicit PupilWatch(std::function<void()> seen) : m_seen(std::move(seen)) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    PupilWatch(const PupilWatch&) = delete;
    PupilWatch& operator=(const PupilWatch&) = delete;
    ~PupilWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyPress || type == QEvent::MouseButtonPress ||
            (type == QEvent::Show && receiver->isWidgetType() && static_cast<QWidget*>(receiver)->isWindow())) {
            m_seen();
        }
        return false;
    }

private:
    std::function<void()> m_seen;
};

}  // namespace

ServerLink::ServerLink(std::function<void(const LinkFailure&)> report, AwaitBytes await,
                       std::chrono::milliseconds silence)
    : m_report(std::move(report)), m_await(std::move(await)), m_silence(silence) {
    if (!m_await) {
        // Until the bound's own end, for a test's clock may have jumped since the bound was counted.
        m_await = [this](int descriptor, std::chrono::milliseconds) {
            return AwaitOnEventLoop(descriptor, WaitEnd(m_now()), POLLIN, m_beforeLongWait);
        };
    }
}

ServerLink::~ServerLink() = default;

ServerLink::Connection ServerLink::NetConnect(const Sjis& address, int port) {
    if (m_awaiting) {
        return Connection::Failed;
    }
    NetClose();
    m_address = address;
    m_port = port;
    // A server PC that is switched off keeps the connection waiting for seconds; the windows repaint meanwhile.
    m_awaiting = true;
    auto socket = [&]() -> Result<Socket> {
        const desktop::CommandHold hold;
        const std::chrono::milliseconds limit = std::min<std::chrono::milliseconds>(kConnectLimit, WaitBound());
        try {
            return desktop::WaitForWork(
                [&] { return Socket::Connect(address, static_cast<std::uint16_t>(port), limit); }, kQuickReply,
                m_beforeLongWait);
        } catch (const std::system_error&) {
            // The thread that connects could not start, for want of memory or of threads: no socket could be made.
            return Status::Error(ENOMEM);
        }
    }();
    m_awaiting = false;
    if (std::exchange(m_closeAfterWait, false)) {
        return Connection::Failed;
    }
    if (socket) {
        m_channel.emplace(*std::move(socket));
        // A server that takes nothing in is waited for as one that says nothing.
        m_channel->AwaitRoomWith([this] {
            m_awaiting = true;
            const bool room = AwaitOnEventLoop(m_channel->Link().Number(), WaitEnd(m_now()), POLLOUT, m_beforeLongWait);
            m_awaiting = false;
            return room && !m_closeAfterWait;
        });
        return Connection::Connected;
    }
    switch (socket.Error().Code()) {
    case EHOSTUNREACH: Fail(SetUpFailure("クラリムサーバアドレスを設定して下さい。")); return Connection::Failed;
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM: Fail(SetUpFailure("ソケットが作成できませんでした。")); return Connection::Failed;
    default: return Connection::Refused;
    }
}

void ServerLink::NetClose() {
    // The wait in progress still reads from the channel: it is woken, and closes the channel once it has ended.
    if (m_awaiting) {
        m_closeAfterWait = true;
        if (m_channel) {
            m_channel->Link().Shutdown();
        }
        return;
    }
    m_channel.reset();
    m_unreadText.clear();
    m_listEnded = false;
}

bool ServerLink::ClosedMeanwhile() {
    if (!std::exchange(m_closeAfterWait, false)) {
        return false;
    }
    NetClose();
    return true;
}

void ServerLink::SetRejoin(std::function<bool()> rejoin) {
    m_login.repeat = std::move(rejoin);
    m_login.triesLeft = kMostRejoins;
}

void ServerLink::StartLoginClock() {
    m_loginClockEnd = m_now() + m_silence;
    m_loginClock = std::make_unique<PupilWatch>([this] {
        // What the pupil presses during a wait is dropped, and a box shown meanwhile does not lengthen the wait.
        if (!m_awaiting) {
            m_loginClockEnd = m_now() + m_silence;
        }
    });
}

void ServerLink::SetClock(std::function<std::chrono::steady_clock::time_point()> now) {
    m_now = std::move(now);
}

void ServerLink::SetBeforeLongWait(std::function<void()> show) {
    m_beforeLongWait = std::move(show);
}

void ServerLink::StopLoginClock() {
    m_loginClock.reset();
}

bool ServerLink::MayRejoin() const {
    return m_login.repeat && m_login.step != Login::Step::Idle && m_login.triesLeft > 0;
}

void ServerLink::Fail(const LinkFailure& failure, int error) {
    NetClose();
    // A server that stays silent is not waited for again.
    if (MayRejoin() && error != ETIMEDOUT) {
        m_login.closedQuietly = true;
        return;
    }
    m_login.told = true;
    if (m_report) {
        m_report(failure);
    }
}

bool ServerLink::Rejoin() {
    // Kept, for a repeat that completes the login clears the hook.
    const std::function<bool()> repeat = m_login.repeat;
    m_login.step = Login::Step::Repeating;
    m_login.told = false;
    bool joined = false;
    while (!joined && m_login.triesLeft > 0) {
        --m_login.triesLeft;
        if (NetConnect(m_address, m_port) != Connection::Connected) {
            break;
        }
        joined = repeat();
        if (!joined && !std::exchange(m_login.closedQuietly, false)) {
            break;
        }
    }
    m_login.step = Login::Step::Idle;
    if (!joined && !m_login.told) {
        Fail(ExchangeFailure());
    }
    return joined;
}

bool ServerLink::NetSendFrame(ByteView payload) {
    // Work that runs while the windows repaint during a wait would take the reply of the exchange that waits.
    if (!m_channel || payload.size() > kMaxFramePayload || m_awaiting) {
        return false;
    }
    m_unreadText.clear();
    m_listEnded = false;
    if (const Status sent = m_channel->Send(payload); !sent && !ClosedMeanwhile()) {
        Fail(ExchangeFailure(), sent.Code());
    }
    return IsConnected();
}

bool ServerLink::SendData(ByteView data) {
    if (m_awaiting) {
        return false;
    }
    if (m_channel && !(m_channel->QueueData(data) && m_channel->SendEndOfData()) && !ClosedMeanwhile()) {
        Fail(ExchangeFailure());
    }
    return IsConnected();
}

std::optional<Sjis> ServerLink::NetRecvFrame() {
    // Work run during another exchange's wait takes none of its frames, nor its bound.
    if (m_awaiting) {
        return std::nullopt;
    }
    // One bound for the frame, empty ones before it included, as the server counts one for each command it reads: a
    // server that sent a byte now and then would otherwise hold the pupil for as long as it liked.
    m_frameDeadline = m_now() + m_silence;
    const auto ended = [this](std::optional<Sjis> frame) {
        m_frameDeadline.reset();
        return frame;
    };
    while (m_channel && !m_awaiting) {
        auto frame = m_channel->ReceiveAwaiting([this] {
            m_awaiting = true;
            const bool heard = m_await(m_channel->Link().Number(), WaitBound());
            m_awaiting = false;
            return heard && !m_closeAfterWait;
        });
        if (ClosedMeanwhile()) {
            break;
        }
        if (!frame) {
            Fail(ExchangeFailure(), frame.Error().Code());
        } else if (IsEndOfData(*frame)) {
            break;
        } else if (!frame->empty()) {
            return ended(Sjis::FromBytes(*frame));
        }
    }
    return ended(std::nullopt);
}

std::optional<Sjis> ServerLink::NetReadLine() {
    std::size_t end = m_unreadText.Raw().find('\n');
    while (end == Sjis::npos && !m_listEnded && !BeginsEndOfList(m_unreadText)) {
        if (m_unreadText.size() > kMaxLine) {
            Fail(ExchangeFailure());
        }
        const auto frame = NetRecvFrame();
        m_listEnded = !frame;
        m_unreadText += frame.value_or(Sjis());
        end = m_unreadText.Raw().find('\n');
    }
    if (BeginsEndOfList(m_unreadText)) {
        // Whatever follows it stays unread, until the next command drops it.
        m_unreadText = m_unreadText.Mid(kEndOfData.size());
        m_listEnded = true;
        return std::nullopt;
    }
    if (m_unreadText.empty()) {
        return std::nullopt;
    }
    const Sjis line = WithoutControlMarks(m_unreadText.Mid(0, end));
    m_unreadText = end == Sjis::npos ? Sjis() : m_unreadText.Mid(end + 1);
    return line;
}

ServerReply ServerLink::Answer(const Sjis& frame) {
    return Answer([&] { return frame; });
}

ServerReply ServerLink::Ask(const std::function<CommandLine()>& make) {
    return Answer([&] { return make().Text(); });
}

std::optional<Sjis> ServerLink::Exchange(const std::function<Sjis()>& make) {
    return NetSendFrame(make()) ? NetRecvFrame() : std::nullopt;
}

ServerReply ServerLink::Answer(const std::function<Sjis()>& make) {
    // Work run during another exchange's wait sends nothing, and leaves that exchange's rejoin alone.
    if (m_awaiting) {
        return {};
    }
    // The steps that a rejoin repeats are not each joined again.
    if (!m_login.repeat || m_login.step != Login::Step::Idle) {
        const std::optional<Sjis> reply = Exchange(make);
        return reply ? ServerReply(*reply) : ServerReply();
    }
    m_login.deadline = m_now() + m_silence;
    const ServerReply reply = AnswerInLogin(make);
    m_login.deadline.reset();
    return reply;
}

ServerReply ServerLink::AnswerInLogin(const std::function<Sjis()>& make) {
    while (true) {
        // Only the first frame of a reply: a list cut off midway is not asked for again.
        m_login.step = Login::Step::Asking;
        const std::optional<Sjis> reply = Exchange(make);
        m_login.step = Login::Step::Idle;
        if (reply) {
            m_login.triesLeft = kMostRejoins;
            return ServerReply(*reply);
        }
        if (!std::exchange(m_login.closedQuietly, false) || !Rejoin()) {
            return {};
        }
    }
}

std::chrono::steady_clock::time_point ServerLink::WaitEnd(std::chrono::steady_clock::time_point now) const {
    std::chrono::steady_clock::time_point end = now + m_silence;
    if (m_login.deadline) {
        end = std::min(end, *m_login.deadline);
    }
    if (m_loginClock) {
        end = std::min(end, m_loginClockEnd);
    }
    if (m_frameDeadline) {
        end = std::min(end, *m_frameDeadline);
    }
    return end;
}

std::chrono::milliseconds ServerLink::WaitBound() const {
    const std::chrono::steady_clock::time_point now = m_now();
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(WaitEnd(now) - now);
    return std::clamp(left, std::chrono::milliseconds(0), m_silence);
}

Reply ServerLink::NetCommand(const CommandLine& command) {
    const ServerReply reply = Ask(command);
    if (reply.IsOk()) {
        return Reply::Ok;
    }
    if (reply.IsNotice() && ServerReply(NetRecvFrame().value_or(Sjis())).IsOk()) {
        return Reply::OkWithNews;
    }
    return Reply::Refused;
}

std::optional<std::vector<Sjis>> ServerLink::AskList(const CommandLine& command, ItemReader read) {
    if (!Accepts(command)) {
        return std::nullopt;
    }
    std::vector<Sjis> items;
    while (auto item = (this->*read)()) {
        items.push_back(std::move(*item));
    }
    if (!IsConnected()) {
        return std::nullopt;
    }
    return items;
}

std::optional<std::vector<Sjis>> ServerLink::AskLines(const CommandLine& command) {
    return AskList(command, &ServerLink::NetReadLine);
}

std::optional<std::vector<Sjis>> ServerLink::AskFrames(const CommandLine& command) {
    return AskList(command, &ServerLink::NetRecvFrame);
}

std::optional<std::vector<CTagRecord>> ServerLink::AskRecords(const CommandLine& command) {
    const auto frames = AskFrames(command);
    if (!frames) {
        return std::nullopt;
    }
    std::vector<CTagRecord> records;
    for (const Sjis& frame : *frames) {
        records.emplace_back().Parse(frame);
    }
    return records;
}

std::optional<Path> ServerLink::AskPath(const CommandLine& command, const Path& networkPath) {
    const auto frame = Accepts(command) ? NetRecvFrame() : std::nullopt;
    const Sjis relative = frame ? Sjis::FromField(frame->View()).Trimmed() : Sjis();
    if (relative.empty() || !IsSafeRelativePath(relative)) {
        return std::nullopt;
    }
    return networkPath / relative;
}

Sjis TagEntry(const Sjis& tag, const Sjis& value) {
    const Sjis fitted = value.Left(kMaxTagValue);
    return Format("%-4s%03d%s", tag, fitted.size(), fitted);
}

Sjis OptionalTagEntry(const Sjis& tag, const Sjis& value) {
    return value.empty() ? Sjis() : TagEntry(tag, value);
}

Sjis RecordOf(const Sjis& entries) {
    return "HEAD" + entries + "++++";
}

}  // namespace kuralim::client
