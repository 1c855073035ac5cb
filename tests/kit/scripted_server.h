#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "base/socket.h"
#include "formats/frame.h"

namespace kuralim::kit {

/// A peer on a loopback port that answers each frame it receives with the next group of frames, and hangs up after the
/// last. For replies that the real server never gives.
class ScriptedServer {
public:
    using Answers = std::vector<std::vector<Sjis>>;

    explicit ScriptedServer(Answers answers)
        : m_listener(*Listener::Listen(0, Listener::Reach::Loopback)),
          m_thread([this, answers = std::move(answers)] { Serve(answers); }) {}
    /// The client must have hung up, or used every answer.
    ~ScriptedServer() { m_listener.Shutdown(); }

    std::uint16_t Port() const { return m_listener.Port(); }

private:
    void Serve(const Answers& answers) {
        auto socket = m_listener.Accept();
        if (!socket) {
            return;
        }
        FrameChannel channel(*std::move(socket), FrameChannel::Side::Server);
        for (auto frames = answers.begin(); frames != answers.end() && channel.Receive(); ++frames) {
            for (const Sjis& frame : *frames) {
                channel.Send(frame).Ignore();
            }
        }
    }

    Listener m_listener;
    std::jthread m_thread;
};

/// A peer on a loopback port that takes up to `connections` connections in turn, and on each stays silent for
/// `silence` after the first frame it receives, then hangs up: a server that closes each connection just before the
/// client would count it as silent.
class HangingUpServer {
public:
    HangingUpServer(std::chrono::milliseconds silence, int connections)
        : m_listener(*Listener::Listen(0, Listener::Reach::Loopback)), m_thread([this, silence, connections] {
              for (int left = connections; left > 0; --left) {
                  auto socket = m_listener.Accept();
                  if (!socket) {
                      return;
                  }
                  FrameChannel channel(*std::move(socket), FrameChannel::Side::Server);
                  if (channel.Receive()) {
                      ++m_silences;
                      std::this_thread::sleep_for(silence);
                  }
              }
          }) {}
    ~HangingUpServer() { m_listener.Shutdown(); }

    std::uint16_t Port() const { return m_listener.Port(); }
    /// How many frames it has heard and then kept silent about.
    int Silences() const { return m_silences; }

private:
    Listener m_listener;
    std::atomic<int> m_silences = 0;
    std::jthread m_thread;
};

}  // namespace kuralim::kit
