#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "base/files.h"
#include "base/format.h"
#include "formats/frame.h"
#include "samples/layout/school_layout.h"
#include "server/host.h"

using namespace kuralim;

namespace {

/// A sample school with its server in this process. It is laid out anew now and then, so that its files stay small.
class FuzzedSchool {
public:
    FuzzedSchool() {
        m_host.emplace();
        if (!m_layout.Create(0) || !m_host->start(m_layout.Programs())) {
            std::abort();
        }
        m_thread = std::thread([this] { m_host->serve(); });
    }
    ~FuzzedSchool() {
        m_host->request_stop();
        m_thread.join();
        m_host.reset();
        RemoveTree(m_root).Ignore();
    }

    std::uint16_t Port() const { return m_host->port(); }

    /// A password that a run set would keep every later run from logging in, and so from reaching most commands.
    void ForgetPasswords() const {
        for (const std::int32_t member : {90901, 30101}) {
            RemoveFile(m_layout.HomeFolder(member) / "PASSWORD.TXT").Ignore();
        }
    }

private:
    const Path m_root = Path::FromUtf8(std::filesystem::temp_directory_path()) / Format("kuralim-fuzz-%d", getpid());
    const samples::SchoolLayout m_layout{m_root};
    std::optional<server::Host> m_host;
    std::thread m_thread;
};

}  // namespace

// The first byte chooses a pupil or a teacher; each line after it is one frame.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr int kRunsPerSchool = 2000;
    static auto* const school = new std::optional<FuzzedSchool>;
    static int runs = 0;
    if (runs++ % kRunsPerSchool == 0) {
        school->emplace();
    }
    // Registered after the first start, so that the server stops before the statics that it uses are gone.
    [[maybe_unused]] static const int cleanUp = std::atexit([] { school->reset(); });
    (*school)->ForgetPasswords();

    FrameChannel channel(*Socket::Connect("127.0.0.1", (*school)->Port()));
    channel.Queue(AsBytes(size > 0 && data[0] % 2 == 0 ? "010 CONNECT 9 9 1" : "010 CONNECT 3 1 1")).Ignore();
    for (const Sjis& line : Sjis::FromBytes(Slice({data, size}, 1)).Split('\n')) {
        channel.Queue(line.View()).Ignore();
    }
    channel.Flush().Ignore();
    shutdown(channel.Link().Number(), SHUT_WR);
    while (true) {
        const Status received = channel.Receive().Error();
        if (received.Code() == EMSGSIZE) {
            std::abort();
        }
        if (!received) {
            return 0;
        }
    }
}
