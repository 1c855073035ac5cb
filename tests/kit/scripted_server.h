#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "base/socket.h"
#include "formats/frame.h"
#include "kit/test_clock.h"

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
/// `silence` after a frame, then hangs up: a server that closes each connection just before the client would count it
/// as silent. With `passOn`, the frames before one that begins with `silentAt` go to the real server there, whose
/// answers come back; else the first frame is the silent one. With `answersLate`, each frame from there on goes to the
/// real server after the silence, and the connection stays: a server that answers every step just in time. With
/// `clock`, the silence is counted on it, as the programs' bounds are.
class HangingUpServer {
public:
    struct PassOn {
        std::uint16_t port;
        std::string silentAt;
        bool answersLate = false;
    };

    HangingUpServer(std::chrono::milliseconds silence, int connections, std::optional<PassOn> passOn = {},
                    const TestClock* clock = nullptr)
        : m_listener(*Listener::Listen(0, Listener::Reach::Loopback)),
          m_clock(clock),
          m_thread([this, silence, connections, passOn](const std::stop_token& stop) {
              for (int left = connections; left > 0 && !stop.stop_requested(); --left) {
                  auto socket = m_listener.Accept();
                  if (!socket) {
                      return;
                  }
                  Serve(FrameChannel(*std::move(socket), FrameChannel::Side::Server), silence, passOn, stop);
              }
          }) {}
    ~HangingUpServer() { m_listener.Shutdown(); }

    std::uint16_t Port() const { return m_listener.Port(); }
    /// How many frames it has heard and then kept silent about.
    int Silences() const { return m_silences; }

private:
    void Serve(FrameChannel client, std::chrono::milliseconds silence, const std::optional<PassOn>& passOn,
               const std::stop_token& stop) {
        std::optional<Socket> real;
        std::jthread answers;
        if (passOn) {
            real = *Socket::Connect("127.0.0.1", passOn->port);
            answers = std::jthread([&] {
                Bytes buffer(4096);
                while (const auto count = real->ReceiveSome(buffer)) {
                    if (*count == 0 || !client.Link().Send(ByteView(buffer).first(*count))) {
                        break;
                    }
                }
            });
        }
        const std::stop_callback wake(stop, [&] {
            client.Link().Shutdown();
            if (real) {
                real->Shutdown();
            }
        });
        while (const auto frame = client.Receive()) {
            if (!passOn || AsChars(*frame).starts_with(passOn->silentAt)) {
                ++m_silences;
                KeepSilent(silence, stop);
                if (!passOn || !passOn->answersLate || stop.stop_requested()) {
                    break;
                }
            }
            Bytes wire{static_cast<std::uint8_t>(frame->size() >> 8), static_cast<std::uint8_t>(frame->size())};
            wire.insert(wire.end(), frame->begin(), frame->end());
            if (!real->Send(wire)) {
                break;
            }
        }
        client.Link().Shutdown();
        if (real) {
            real->Shutdown();
        }
    }

    void KeepSilent(std::chrono::milliseconds silence, const std::stop_token& stop) const {
        if (m_clock != nullptr) {
            m_clock->Wait(silence, stop);
            return;
        }
        std::mutex lock;
        std::unique_lock held(lock);
        std::condition_variable_any().wait_for(held, stop, silence, [] { return false; });
    }

    Listener m_listener;
    const TestClock* const m_clock;
    std::atomic<int> m_silences = 0;
    std::jthread m_thread;
};

}  // namespace kuralim::kit
