#include "gateway/core/provider/mail_stream.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "base/clock.h"

namespace kuralim::gateway {
namespace {

struct SslFree {
    void operator()(SSL* ssl) const { SSL_free(ssl); }
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};

Sjis OpensslText(unsigned long error) {
    char text[256] = {};
    ERR_error_string_n(error, text, sizeof text);
    return Sjis::FromUtf8(text);
}

Sjis CertificateReason(long verified) {
    switch (verified) {
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH: return "証明書は別のサーバのものです。";
    case X509_V_ERR_CERT_HAS_EXPIRED: return "証明書の有効期限が切れています。";
    case X509_V_ERR_CERT_NOT_YET_VALID: return "証明書の有効期間がまだ始まっていません。";
    case X509_V_ERR_CERT_REVOKED: return "証明書は取り消されています。";
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED: return "証明書の発行元を信頼できません。";
    default: return "証明書を確認できませんでした。";
    }
}

}  // namespace

struct MailStream::State {
    /// OpenSSL reads and writes through these, so that the waits keep the deadline and a peer that is gone raises
    /// no SIGPIPE.
    static int Write(BIO* bio, const char* data, std::size_t size, std::size_t* written) {
        State& state = *static_cast<State*>(BIO_get_data(bio));
        if (const Status sent = state.socket.Send(AsBytes(std::string_view(data, size))); !sent) {
            state.failure = sent;
            return 0;
        }
        *written = size;
        return 1;
    }

    static int Read(BIO* bio, char* data, std::size_t size, std::size_t* read) {
        State& state = *static_cast<State*>(BIO_get_data(bio));
        const std::chrono::milliseconds left(state.deadline - MonotonicMilliseconds());
        if (left.count() < 0 || !state.socket.WaitReadable(left)) {
            state.failure = Status::Error(ETIMEDOUT);
            return 0;
        }
        const Result<std::size_t> count = state.socket.ReceiveSome({reinterpret_cast<std::uint8_t*>(data), size});
        if (!count) {
            state.failure = count.Error();
            return 0;
        }
        state.isClosed = *count == 0;
        *read = *count;
        return state.isClosed ? 0 : 1;
    }

    static long Control(BIO* bio, int command, long, void*) {
        const State& state = *static_cast<State*>(BIO_get_data(bio));
        return command == BIO_CTRL_FLUSH ? 1 : command == BIO_CTRL_EOF ? state.isClosed : 0;
    }

    static const BIO_METHOD* Method() {
        static BIO_METHOD* const method = [] {
            BIO_METHOD* made = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "kuralim mail socket");
            BIO_meth_set_write_ex(made, Write);
            BIO_meth_set_read_ex(made, Read);
            BIO_meth_set_ctrl(made, Control);
            return made;
        }();
        return method;
    }

    /// The failure of the last call, where the socket gave one.
    Status TakeFailure() { return std::exchange(failure, Status()); }

    Socket socket;
    /// For what TLS itself may have to read while it sends.
    std::chrono::milliseconds timeout{};
    std::unique_ptr<SSL_CTX, SslFree> context;
    std::unique_ptr<SSL, SslFree> ssl;
    std::int64_t deadline = 0;
    Status failure;
    bool isClosed = false;
};

MailStream::MailStream() : m_state(std::make_unique<State>()) {}
MailStream::MailStream(Socket socket) : MailStream() {
    m_state->socket = std::move(socket);
}
MailStream::MailStream(MailStream&&) noexcept = default;
MailStream& MailStream::operator=(MailStream&&) noexcept = default;

MailStream::~MailStream() {
    if (m_state && m_state->ssl && m_state->failure.Ok() && !m_state->isClosed) {
        // Says goodbye without waiting for the answer.
        m_state->deadline = MonotonicMilliseconds();
        SSL_shutdown(m_state->ssl.get());
    }
}

void MailStream::BreakOff() {
    m_state->socket.Shutdown();
}

bool MailStream::IsTls() const {
    return m_state->ssl != nullptr;
}

std::optional<MailStream::TlsRefusal> MailStream::StartTls(const Sjis& host, std::chrono::milliseconds timeout) {
    State& state = *m_state;
    state.timeout = timeout;
    ERR_clear_error();
    // Made anew each time, so that the store is read as it is now.
    state.context.reset(SSL_CTX_new(TLS_client_method()));
    SSL_CTX* context = state.context.get();
    if (!context || !SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) ||
        !SSL_CTX_set_default_verify_paths(context)) {
        return TlsRefusal{"暗号化の準備ができませんでした。", OpensslText(ERR_get_error())};
    }
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    state.ssl.reset(SSL_new(context));
    SSL* ssl = state.ssl.get();
    BIO* bio = BIO_new(State::Method());
    BIO_set_data(bio, &state);
    BIO_set_init(bio, 1);
    SSL_set_bio(ssl, bio, bio);
    X509_VERIFY_PARAM* wanted = SSL_get0_param(ssl);
    const std::string name = host.Utf8();
    // An address is checked as an address; only a name is named to the server.
    if (X509_VERIFY_PARAM_set1_ip_asc(wanted, name.c_str()) != 1) {
        X509_VERIFY_PARAM_set_hostflags(wanted, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        X509_VERIFY_PARAM_set1_host(wanted, name.c_str(), name.size());
        SSL_set_tlsext_host_name(ssl, name.c_str());
    }
    state.deadline = MonotonicMilliseconds() + timeout.count();
    if (SSL_connect(ssl) == 1) {
        return std::nullopt;
    }
    const unsigned long error = ERR_get_error();
    const Status failure = state.TakeFailure();
    // Nothing more goes over a connection that is not what it should be.
    state.failure = Status::Error(ECONNABORTED);
    if (const long verified = SSL_get_verify_result(ssl); verified != X509_V_OK) {
        return TlsRefusal{CertificateReason(verified), Sjis::FromUtf8(X509_verify_cert_error_string(verified))};
    }
    if (failure.IsTimedOut()) {
        return TlsRefusal{"サーバが応答しません。", {}};
    }
    if (!failure.Ok() || state.isClosed) {
        return TlsRefusal{"サーバが接続を切りました。", failure.Ok() ? Sjis() : Sjis::FromUtf8(failure.Message())};
    }
    return TlsRefusal{"暗号化の手順が合いませんでした。", error != 0 ? OpensslText(error) : Sjis()};
}

Status MailStream::Send(ByteView bytes) {
    State& state = *m_state;
    if (!state.ssl) {
        return state.socket.Send(bytes);
    }
    if (!state.failure.Ok()) {
        return state.failure;
    }
    while (!bytes.empty()) {
        state.deadline = MonotonicMilliseconds() + state.timeout.count();
        ERR_clear_error();
        std::size_t written = 0;
        if (SSL_write_ex(state.ssl.get(), bytes.data(), bytes.size(), &written) != 1) {
            const Status failure = state.TakeFailure();
            state.failure = failure.Ok() ? Status::Error(ECONNRESET) : failure;
            return state.failure;
        }
        bytes = bytes.subspan(written);
    }
    return {};
}

Result<std::size_t> MailStream::ReceiveSome(ByteSpan buffer, std::int64_t deadline) {
    State& state = *m_state;
    if (!state.ssl) {
        const std::chrono::milliseconds left(deadline - MonotonicMilliseconds());
        if (left.count() < 0 || !state.socket.WaitReadable(left)) {
            return Status::Error(ETIMEDOUT);
        }
        return state.socket.ReceiveSome(buffer);
    }
    if (!state.failure.Ok()) {
        return state.failure;
    }
    state.deadline = deadline;
    ERR_clear_error();
    std::size_t read = 0;
    if (SSL_read_ex(state.ssl.get(), buffer.data(), buffer.size(), &read) == 1) {
        return read;
    }
    const int error = SSL_get_error(state.ssl.get(), 0);
    const Status failure = state.TakeFailure();
    if (error == SSL_ERROR_ZERO_RETURN || (failure.Ok() && state.isClosed)) {
        state.isClosed = true;
        return std::size_t(0);
    }
    // A time-out breaks a record in the middle: nothing after it could be read.
    state.failure = failure.Ok() ? Status::Error(ECONNABORTED) : failure;
    return state.failure;
}

}  // namespace kuralim::gateway
