#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/descriptor.h"
#include "base/process.h"
#include "base/profile.h"
#include "kit/places.h"
#include "kit/protocol_client.h"
#include "kit/reserved_port.h"
#include "samples/layout/school_layout.h"

namespace kuralim::kit {

// Class-numbers in the roster of every School. The pupils 30101 to 30140 are one class.
inline constexpr std::int32_t kPupil = 30101;
inline constexpr std::int32_t kClassmate = 30102;
inline constexpr std::int32_t kFirstGrader = 10101;
inline constexpr std::int32_t kSixthGrader = 60101;
inline constexpr std::int32_t kTeacher = 90901;
inline constexpr int kClassSize = 40;

/// A throw-away school, laid out like the sample school, with a loopback port of its own.
///
/// A test that starts its server lists KRHOSTD under PROGRAMS. To run a program's code in-process on it, hold a
/// ScopedVariable("KURALIM_HOME", school.Programs().Native()).
///
/// With KURALIM_TEST_UNIT naming an installed kuralim-server.service, the server is the unit's ExecStart, run through
/// systemd-run with the unit's [Service] settings, so that it is confined as it is installed. The school is then
/// handed to the unit's group and must lie outside the folders that the unit hides: set TMPDIR to one.
class School : private ScratchFolder, public samples::SchoolLayout {
public:
    School();
    ~School();

    using SchoolLayout::Root;
    std::uint16_t Port() const { return m_port.Number(); }
    /// NOTESYS.INI and KRDESKCL.INI. The server reads most settings only when it starts.
    Profile System() const { return Profile(SystemFile()); }
    Profile Client() const { return Profile(ClientFile()); }
    void SetSystem(const Sjis& section, const Sjis& key, const Sjis& value) const;
    void SetPassword(std::int32_t classNumber, const Sjis& password) const;
    /// Names the shared folders in NOTESYS.INI and KRDESKCL.INI through links to them, spelt with "//" and "/./", as
    /// a school may reach them by another name than their own.
    void SpellSharedFoldersThroughLinks() const;
    /// Names the shared folders in NOTESYS.INI and KRDESKCL.INI in capitals and moves them aside, as a mount that has
    /// not come yet when a program starts; the call returned brings them back under their own names, as the mount
    /// comes, in another case than the settings spell them.
    std::function<void()> SharedFoldersComeLater() const;
    /// Makes a file and the folders above it.
    Path Put(const Path& file, ByteView contents) const;
    Path Put(const Path& file, const Sjis& text) const { return Put(file, text.View()); }

    /// KURALIM_HOME and TEMP for a program that runs on the named PC of this school.
    std::map<std::string, std::string> Environment(const Sjis& pc = "pc1") const;

    /// Starts the real KRHOSTD and returns when it answers. It is killed with the school at the latest.
    void StartServer();
    /// Starts it without waiting.
    Process& LaunchServer();
    /// Sends SIGTERM and gives the exit code.
    int StopServer();
    /// As a power cut would.
    void KillServer();
    int ServerProcessId() const { return m_server->Id(); }
    /// What the server has written to standard output and standard error.
    std::string ServerOutput() const;
    /// The event logs of all days, joined.
    Sjis EventLog() const;

    ProtocolClient Connect() const { return ProtocolClient(Port()); }
    /// As a client on another PC, which the server sees at that address.
    ProtocolClient ConnectFrom(const Sjis& pc) const { return ProtocolClient(Port(), pc); }
    ProtocolClient Login(std::int32_t classNumber) const;
    ProtocolClient Login(std::int32_t classNumber, const Sjis& password) const;

private:
    /// Runs systemctl on the server's unit.
    bool Tell(const std::vector<std::string>& arguments) const;

    ReservedPort m_port;
    std::optional<Process> m_server;
    /// The transient unit that runs the server when it is confined.
    std::string m_unit;
};

}  // namespace kuralim::kit
