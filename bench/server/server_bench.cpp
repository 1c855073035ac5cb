#include <poll.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <thread>

#include "base/file.h"
#include "base/files.h"
#include "base/format.h"
#include "base/profile.h"
#include "formats/board_files.h"
#include "formats/command_table.h"
#include "formats/password.h"
#include "formats/password_proof.h"
#include "formats/roster_file.h"
#include "formats/spool_set.h"
#include "formats/tagged_record.h"
#include "kit/figures.h"
#include "kit/school.h"

using namespace kuralim;
using kit::ProtocolClient;

namespace {

/// A bare peer on loopback, with one thread for each of a known number of connections.
class BarePeer {
public:
    BarePeer(int connections, const std::function<void(Socket&)>& serve) {
        for (int i = 0; i < connections; ++i) {
            clients.emplace_back(m_listener.Port());
            m_threads.emplace_back([serve, socket = *m_listener.Accept()]() mutable { serve(socket); });
        }
    }
    ~BarePeer() { clients.clear(); }

    std::vector<ProtocolClient> clients;

private:
    Listener m_listener = *Listener::Listen(0, Listener::Reach::Loopback);
    std::vector<std::jthread> m_threads;
};

double AllAtOnce(std::vector<ProtocolClient>& clients, const std::function<void(ProtocolClient&)>& work, int runs) {
    const auto all = [&] {
        std::vector<std::jthread> threads;
        for (ProtocolClient& client : clients) {
            threads.emplace_back([&] { work(client); });
        }
    };
    return bench::Milliseconds(all, runs);
}

std::vector<ProtocolClient> LogInPupils(const kit::School& school, int count) {
    std::vector<ProtocolClient> pupils;
    for (int seat = 0; seat < count; ++seat) {
        pupils.push_back(school.Login(kit::kPupil + seat));
    }
    return pupils;
}

void FillBoard(const kit::School& school, const Sjis& shortName, int posts) {
    IniText board;
    board.SetInt(kPostSection, "End", posts);
    for (int number = 1; number <= posts; ++number) {
        const TaggedRecord record = {{"ATTR", "1"},
                                     {"DATE", "20250610093000"},
                                     {"ENV ", "0"},
                                     {"FILE", Format("B%07d", number)},
                                     {"FRMB", "30101"},
                                     {"FRMI", "230001"},
                                     {"FRMN", "青木　さくら"},
                                     {"MSGI", Format("20250610093000.%s.%d@0300000001", shortName, number)},
                                     {"SCLC", "みどり市"},
                                     {"SCLE", "Midori Elementary School"},
                                     {"SCLN", "みどり小学校"},
                                     {"SCLP", "東京都"},
                                     {"SCLT", "0300000001"},
                                     {"TITL", "あさがおのかんさつ日記"}};
        board.Set(kPostSection, PostKey(number), PostEntry{"230001", 0, *record.Build()}.Value());
    }
    school.Put(BoardFile(school.KuralimPath(), shortName), board.Text());
}

void MeasureRoundTrips(int connections) {
    const int trips = 20000 / connections;
    const auto ask = [&](ProtocolClient& client) {
        for (int trip = 0; trip < trips; ++trip) {
            client.Send("090 NEWMAIL-CHECK");
            client.Receive();
        }
    };
    kit::School school;
    school.StartServer();
    std::vector<ProtocolClient> pupils = LogInPupils(school, connections);
    BarePeer echo(connections, [](Socket& socket) {
        std::uint8_t buffer[64];
        while (const std::size_t size = socket.ReceiveSome(buffer).ValueOr(0)) {
            socket.Send({buffer, size}).Ignore();
        }
    });
    const double microsecondsEach = 1000.0 / trips;
    bench::ReportAgainst("Round trip of a command, " + std::to_string(connections) + " connected",
                         AllAtOnce(pupils, ask, 7) * microsecondsEach, 1.5, "bare echo",
                         AllAtOnce(echo.clients, ask, 7) * microsecondsEach, "us");
}

/// One address added by its command to a book of 1,000 that the same command filled, against one added to a book of 10:
/// a pupil's own book, and the school's shared book of partner schools, of which each school has one.
void MeasureAddressBooks() {
    constexpr int kBig = 1000;
    constexpr int kSmall = 10;
    constexpr int kRuns = 21;
    const auto adding = [](ProtocolClient& client, const Sjis& command, int entries) {
        int number = 0;
        const auto add = [&] {
            ++number;
            client.Require(command + " " +
                           *TaggedRecord{{"NAME", Format("ひまわり小学校 %d", number)},
                                         {"MAIL", Format("class%d@himawari.example", number)},
                                         {"PREF", "三重県"}}
                                .Build());
        };
        for (int i = 0; i < entries; ++i) {
            add();
        }
        const double time = bench::Milliseconds(add, kRuns);
        const Sjis list = command.StartsWith("851") ? Sjis("850 JIBUN_LIST") : Sjis("179 InternetAddress_All");
        bench::Require(client.AskRecords(list).size() >= static_cast<std::size_t>(number), "the book holding them all");
        return time;
    };
    kit::School school;
    school.StartServer();
    ProtocolClient owner = school.Login(kit::kPupil);
    ProtocolClient classmate = school.Login(kit::kClassmate);
    const double ownBig = adding(owner, "851 JIBUN_ADD", kBig);
    const double ownSmall = adding(classmate, "851 JIBUN_ADD", kSmall);
    bench::ReportAgainst("An address added to a pupil's own book of 1,000", ownBig, 2, "to one of 10", ownSmall, "ms");
    const double sharedBig = adding(owner, "174 InternetAddress_Add", kBig);
    kit::School other;
    other.StartServer();
    ProtocolClient elsewhere = other.Login(kit::kPupil);
    bench::ReportAgainst("An address added to the shared book of 1,000 partner schools", sharedBig, 2, "to one of 10",
                         adding(elsewhere, "174 InternetAddress_Add", kSmall), "ms");
}

/// One keyword added to a database's list of 1,000 and one bookmark set among a pupil's 1,000 in it, against the same
/// beside 10, each filled by the same command.
void MeasureDatabaseLists() {
    constexpr int kBig = 1000;
    constexpr int kSmall = 10;
    constexpr int kRuns = 21;
    const auto adding = [](ProtocolClient& client, int entries, const std::function<Sjis(int)>& command) {
        int number = 0;
        const auto add = [&] { client.Require(command(++number)); };
        for (int i = 0; i < entries; ++i) {
            add();
        }
        return bench::Milliseconds(add, kRuns);
    };
    const auto keyword = [](int number) {
        return "350 KEYWORD-ADD " +
               *TaggedRecord{{"MODE", "0"}, {"KANA", Format("むし%d", number)}, {"NAME", Format("虫%d", number)}}
                    .Build();
    };
    const auto bookmark = [](int number) { return Format("460 Shiori C%04d%03d", number / 100 + 1, number % 100); };
    kit::School school;
    school.StartServer();
    ProtocolClient big = school.Login(kit::kPupil);
    ProtocolClient small = school.Login(kit::kClassmate);
    big.CreateDatabase("こん虫");
    small.CreateDatabase("草花");
    const double keywordsBig = adding(big, kBig, keyword);
    bench::ReportAgainst("A keyword added to a database's 1,000", keywordsBig, 2, "to one's 10",
                         adding(small, kSmall, keyword), "ms");
    bench::Require(big.AskRecords("340 KEYWORD_GET 0").size() == kBig + kRuns, "the list holding them all");
    const double bookmarksBig = adding(big, kBig, bookmark);
    bench::ReportAgainst("A bookmark set among a pupil's 1,000 in a database", bookmarksBig, 2, "among 10",
                         adding(small, kSmall, bookmark), "ms");
}

void MeasureLargeSchool() {
    constexpr int kMembers = 8000;
    constexpr int kBoards = 100;
    const auto classNumberOf = [](int member) { return 10101 + member / 99 * 100 + member % 99; };
    kit::School school;
    IniText roster;
    for (int member = 0; member < kMembers; ++member) {
        const RosterMember line = {UserKey(static_cast<std::uint32_t>(member + 1)), "青木　さくら", 0, 0,
                                   classNumberOf(member)};
        roster.Set("Member", line.key, line.Value());
    }
    school.Put(school.Programs() / kRosterFileName, roster.Text());
    IniText directory;
    directory.SetInt("System", "GroupCount", kBoards);
    for (int group = 1; group <= kBoards; ++group) {
        directory.SetSection(Format("Group %d", group), {{"ShortName", Format("B%04d", group)}, {"Class", "-1"}});
        FillBoard(school, Format("B%04d", group), 1000);
    }
    school.Put(BoardDirectoryFile(school.KuralimPath()), directory.Text());
    bench::Report("First start with 8,000 members and 100,000 posts",
                  bench::Milliseconds([&] { school.StartServer(); }), 3000, "ms");

    // Each of them keeps its read marks of all hundred boards.
    std::vector<ProtocolClient> sessions;
    for (int member = 0; member < 1000; ++member) {
        sessions.push_back(school.Login(classNumberOf(member)));
    }
    bench::Report("Server with 1,000 logged-in sessions in that school", bench::PeakMegabytes(school.ServerProcessId()),
                  150, "MB");
}

void MeasureBusyBoard() {
    constexpr std::size_t kPosts = 2000;
    kit::School school;
    FillBoard(school, "B0001", kPosts);
    school.StartServer();
    std::vector<ProtocolClient> pupils = LogInPupils(school, kit::kClassSize);
    const auto countPosts = [&] { return pupils[0].AskFrames("210 BBS-TOPIC 全校 0").size(); };
    bench::Report("Listing 2,000 posts",
                  bench::Milliseconds([&] { bench::Require(countPosts() == kPosts, "all listed"); }, 9), 30, "ms");

    const Bytes note(100 * 1024, 'n');
    const auto post = [&](ProtocolClient& pupil) { pupil.Post("全校", {{"TITL", "発表"}}, note); };
    bench::Report("Forty pupils post 100 KB at once", AllAtOnce(pupils, post, 1), 2000, "ms");
    bench::Require(countPosts() == kPosts + pupils.size(), "all stored");
}

/// The median time of a pupil's two board lists, all posts and those the pupil may remove, each after a classmate's
/// post to 全校, which holds `posts` posts.
double ListsAfterEachPost(int posts) {
    constexpr int kRuns = 15;
    kit::School school;
    FillBoard(school, "B0001", posts);
    school.StartServer();
    ProtocolClient reader = school.Login(kit::kPupil);
    ProtocolClient poster = school.Login(kit::kClassmate);
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        poster.Post("全校", {{"TITL", "発表"}}, AsBytes("note"));
        times.push_back(bench::Milliseconds([&] {
            const Sjis all = reader.AskData("200 BBS-LIST");
            reader.AskData("205 bbslist");
            bench::Require(all.Find(Format(" %d %d\n", posts + run + 1, posts + run + 1)) != Sjis::npos,
                           "every post counted");
        }));
    }
    std::nth_element(times.begin(), times.begin() + kRuns / 2, times.end());
    return times[kRuns / 2];
}

void MeasureBoardCounts() {
    bench::ReportAgainst("A pupil's board lists after a classmate's post, on a board of 20,000 posts",
                         ListsAfterEachPost(20000), 1.5, "on a board of 100", ListsAfterEachPost(100), "ms");
}

/// The median time of an import pass over a removal notice whose post has not come yet, on 全校 holding `posts`.
double WaitingRemovalNotice(int posts) {
    constexpr char kList[] = "list@schools.example";
    kit::School school;
    FillBoard(school, "B0001", posts);
    bench::Require(Profile(BoardDirectoryFile(school.KuralimPath())).Set("Group 1", "MailList", kList).Ok(),
                   "a board that follows a list");
    school.StartServer();
    const SpoolSet set(school.SpoolPath() / "RECEIVE", 1);
    school.Put(set.Note(), "note");
    bench::Require(
        set.Complete(*TaggedRecord{{"INET", "4"}, {"TOXI", kList}, {"MSGI", "20250610.B0001.1@0399999999"}}.Build())
            .Ok(),
        "queued");
    return bench::Milliseconds(
        [&] {
            kit::ProtocolClient client = school.Connect();
            client.Send("006 IMPORT");
            client.Settle();
            bench::Require(Exists(set.Marker()), "still waiting");
        },
        15);
}

void MeasureRemovalNotice() {
    bench::ReportAgainst("A removal notice from another school, its post not yet come, on a board of 20,000 posts",
                         WaitingRemovalNotice(20000), 1.5, "on a board of 100", WaitingRemovalNotice(100), "ms");
}

void MeasureUpload() {
    const Bytes note(10 * 1024 * 1024, 'n');
    kit::School school;
    school.StartServer();
    ProtocolClient pupil = school.Login(kit::kPupil);
    const double posted = bench::Milliseconds([&] { pupil.Post("全校", {}, note); }, 7);

    BarePeer copier(1, [&](Socket& socket) {
        FrameChannel channel(std::move(socket));
        for (int copy = 0; channel.Receive(); ++copy) {
            File file = *File::Open(school.Root() / Format("copy%d", copy), File::Mode::CreateNew);
            for (ByteView frame = *channel.Receive(); !IsEndOfData(frame); frame = *channel.Receive()) {
                file.Write(frame).Ignore();
            }
            bench::Require(file.Sync() && channel.Send("done"), "copied");
        }
    });
    const auto copy = [&] {
        copier.clients[0].Send("begin");
        copier.clients[0].SendData(note);
        copier.clients[0].Receive();
    };
    bench::ReportAgainst("Posting a 10 MB note", posted, 2, "bare synced copy", bench::Milliseconds(copy, 7), "ms");
}

/// A board that follows a mailing list strips the list's tag from each subject, and the subject comes from anyone.
void MeasureListImport() {
    constexpr char kList[] = "list@schools.example";
    kit::School school;
    const Profile boards(BoardDirectoryFile(school.KuralimPath()));
    bench::Require(
        boards.Set("Group 1", "MailList", kList).Ok() && boards.Set("Group 1", "DeleteSubject", "[*:*:*:*:*]").Ok(),
        "a board that follows a list");
    school.StartServer();
    int number = 0;
    const auto importOne = [&](const Sjis& subject) {
        const SpoolSet set(school.SpoolPath() / "RECEIVE", ++number);
        school.Put(set.Note(), "note");
        bench::Require(set.Complete(*TaggedRecord{{"INET", "1"}, {"TOXI", kList}, {"TITL", subject}}.Build()).Ok(),
                       "queued");
        kit::ProtocolClient client = school.Connect();
        client.Send("006 IMPORT");
        client.Settle();
        bench::Require(!Exists(set.Marker()), "imported");
    };
    // Every split of the colons fits the rule but for the missing bracket.
    const Sjis stalling = "Re: [" + Sjis::Repeat(':', 246);
    bench::ReportAgainst("Importing list mail with a 251-byte subject under [*:*:*:*:*]",
                         bench::Milliseconds([&] { importOne(stalling); }, 9), 1.5, "a 10-byte subject",
                         bench::Milliseconds([&] { importOne("Re: [1] hi"); }, 9), "ms");
}

/// The slowest of a few pupils' logins once eight callers have begun `disturb`, which they repeat until done.
double SlowestLogin(const kit::School& school, const std::function<void(ProtocolClient& caller)>& disturb,
                    const Sjis& callerPc) {
    constexpr int kCallers = 8;
    constexpr int kLogins = 10;
    std::atomic<bool> done = false;
    std::latch begun(kCallers);
    double slowest = 0;
    {
        std::vector<std::jthread> callers;
        for (int i = 0; i < kCallers; ++i) {
            callers.emplace_back([&] {
                ProtocolClient first = school.ConnectFrom(callerPc);
                disturb(first);
                begun.count_down();
                while (!done) {
                    ProtocolClient caller = school.ConnectFrom(callerPc);
                    disturb(caller);
                }
            });
        }
        begun.wait();
        for (int i = 0; i < kLogins; ++i) {
            slowest = std::max(slowest, bench::Milliseconds([&] { school.Login(kit::kPupil).Logout(); }));
        }
        done = true;
    }
    return slowest;
}

/// Another PC gets 004 refused at once, and the server's own PC is not let bar the logins by staying silent.
void MeasureSilentResets() {
    kit::School school;
    school.StartServer();
    const double fromAfar = SlowestLogin(
        school,
        [](ProtocolClient& caller) {
            bench::Require(caller.Ask("004 reset") == "013 LOGIN_PLEASE", "refused to another PC");
        },
        "127.0.0.2");
    bench::Report("A pupil's slowest login while eight callers on another PC repeat 004", fromAfar, 1000, "ms");

    const double fromHere = SlowestLogin(
        school,
        [&](ProtocolClient& launcher) {
            // Refused while a pupil is on; otherwise answered, and then left silent until the server lets go.
            if (launcher.Ask("004 reset") == "030 OK") {
                bench::Require(launcher.IsClosedByServer(), "the silent caller let go");
            }
        },
        "127.0.0.1");
    bench::Report("A pupil's slowest login while eight callers on the server's PC keep 004 silent", fromHere, 1000,
                  "ms");
}

/// A 004 in its two lines from the server's own PC, with nobody logged in: the whole school is loaded again.
void MeasureReload() {
    kit::School school;
    school.StartServer();
    const auto reload = [&] {
        ProtocolClient launcher = school.Connect();
        launcher.Require("004 reset");
        launcher.Require("004 go on");
    };
    bench::Report("A reload of the sample school (004 in two lines)", bench::Milliseconds(reload, 51), 5, "ms");
}

/// A script at one address that keeps connections open without a word, and opens another for each that the server
/// closes.
class HeldConnections {
public:
    HeldConnections(const kit::School& school, const Sjis& from, int count)
        : m_thread([this, port = school.Port(), from, count](const std::stop_token& stop) {
              const auto open = [&] {
                  Result<Socket> socket = Socket::Connect("127.0.0.1", port, std::chrono::seconds(10), from);
                  bench::Require(socket.Ok(), "a held connection opened");
                  return std::move(*socket);
              };
              std::vector<Socket> held;
              for (int i = 0; i < count; ++i) {
                  held.push_back(open());
              }
              m_opened = true;
              m_opened.notify_all();
              std::vector<pollfd> watch(held.size());
              while (!stop.stop_requested()) {
                  for (std::size_t i = 0; i < held.size(); ++i) {
                      watch[i] = {held[i].Number(), POLLIN | POLLRDHUP, 0};
                  }
                  poll(watch.data(), watch.size(), 100);
                  for (std::size_t i = 0; i < held.size(); ++i) {
                      if (watch[i].revents != 0) {
                          held[i] = open();
                          ++m_reopened;
                      }
                  }
              }
          }) {
        m_opened.wait(false);
    }

    int reopened() const { return m_reopened; }

private:
    std::atomic<bool> m_opened = false;
    std::atomic<int> m_reopened = 0;
    std::jthread m_thread;
};

/// A classmate's client at the address of such a script: the teachers' class and a class's names for the seat
/// chooser, then the login.
void MeasureLoginBesideHeldConnections() {
    constexpr char kClassroom[] = "127.0.0.9";
    kit::School school;
    school.SetSystem("System", "NATUse", "on");
    school.StartServer();
    const HeldConnections script(school, kClassroom, 600);
    while (script.reopened() < 100) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    double slowest = 0;
    for (int turn = 0; turn < 20; ++turn) {
        slowest = std::max(slowest, bench::Milliseconds([&] {
                               ProtocolClient classmate = school.ConnectFrom(kClassroom);
                               classmate.Require(CommandLine(CommandCode::MonTecher).Text());
                               classmate.AskFrames(CommandLine(CommandCode::GetClass, "C301").Text());
                               classmate.Login(kit::kPupil + turn);
                               classmate.Logout();
                           }));
    }
    bench::Require(script.reopened() > 600, "the server kept making room");
    bench::Report("A classmate's slowest login at an address where a script holds 600 silent connections", slowest,
                  1000, "ms");
}

/// As the client logs in: a connection of its own, the login and the proof of its password. The client used to fetch
/// the stored password with 086 and compare it itself, which the baseline's second round trip stands for.
void MeasureLogin() {
    constexpr int kWithPassword = kit::kClassSize / 2;
    kit::School school;
    for (int seat = 0; seat < kWithPassword; ++seat) {
        school.SetPassword(kit::kPupil + seat, Format("pw%02d", seat));
    }
    school.StartServer();
    int turn = 0;
    const auto logIn = [&](bool withPassword, const Sjis& from = {}) {
        const int seat = turn++ % kWithPassword;
        ProtocolClient pupil = from.empty() ? school.Connect() : school.ConnectFrom(from);
        if (withPassword) {
            pupil.Login(kit::kPupil + seat, Format("pw%02d", seat));
        } else {
            pupil.Login(kit::kPupil + kWithPassword + seat);
            pupil.Ask(CommandLine(CommandCode::GetPass).Text());
        }
        pupil.Logout();
    };
    const double before = bench::Milliseconds([&] { logIn(false); }, 400);
    bench::ReportAgainst("A pupil's login with a password, on a connection of its own",
                         bench::Milliseconds([&] { logIn(true); }, 400), 1.5, "a login and 086, as the client checked",
                         before, "ms");
    // Another PC's logins are also looked up among, and the first of each seat added to, the PCs that members used.
    bench::ReportAgainst("The same from another PC", bench::Milliseconds([&] { logIn(true, "127.0.0.2"); }, 400), 1.5,
                         "a login and 086, as the client checked", before, "ms");
}

/// Other PCs, ten unless told, send wrong proofs for one member, one connection each, as fast as they are answered.
class Flood {
public:
    Flood(const kit::School& school, std::int32_t classNumber, int pcs = 10) {
        for (int pc = 2; pc < 2 + pcs; ++pc) {
            m_guessers.emplace_back(school.ConnectFrom(Format("127.0.0.%d", pc)));
            // A guess waits up to a minute for its answer.
            m_guessers.back().Channel().Link().SetTimeout(std::chrono::minutes(2));
        }
        const Sjis login = Format("080 LOGIN %d GUESSER", school.Member(classNumber).userId);
        for (ProtocolClient& guesser : m_guessers) {
            m_threads.emplace_back([this, &guesser, login] {
                try {
                    guesser.Ask(login);
                    while (!m_stop) {
                        const Sjis challenge = guesser.Require(CommandLine(CommandCode::Challenge).Text()).Mid(7);
                        guesser.Ask(
                            CommandLine(CommandCode::Proof, *PasswordProof(EncodePassword("guess"), challenge)).Text());
                        ++m_answered;
                    }
                } catch (const std::exception&) {
                    // The end of the flood cut the connection.
                }
            });
        }
    }
    ~Flood() {
        m_stop = true;
        for (ProtocolClient& guesser : m_guessers) {
            guesser.Channel().Link().Shutdown();
        }
        m_threads.clear();
    }

    int answered() const { return m_answered; }

private:
    std::vector<ProtocolClient> m_guessers;
    std::atomic<bool> m_stop = false;
    std::atomic<int> m_answered = 0;
    std::vector<std::jthread> m_threads;
};

/// A teacher types the right password while ten other PCs guess at it: at the server's PC and at the teacher's own,
/// where the password was typed before, at a PC the teacher never used, and at one behind the address of a guesser, as
/// in a classroom behind address translation.
void MeasureLoginUnderFlood() {
    constexpr std::chrono::minutes kLongEnough(2);
    kit::School school;
    school.SetSystem("System", "NATUse", "on");
    school.SetPassword(kit::kTeacher, "teacher");
    school.StartServer();
    const auto logIn = [&](const Sjis& from, const Sjis& pcName) {
        ProtocolClient teacher = from.empty() ? school.Connect() : school.ConnectFrom(from);
        teacher.Channel().Link().SetTimeout(kLongEnough);
        const Sjis named = teacher.Ask(Format("080 LOGIN %d %s", school.Member(kit::kTeacher).userId, pcName));
        teacher.Prove("teacher", named.Mid(named.FindLastOf(" ") + 1));
        teacher.Logout();
    };
    logIn("127.0.0.50", "T-PC");

    const Flood flood(school, kit::kTeacher);
    // By then every guess waits a minute.
    while (flood.answered() < 30) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const auto slowest = [](const std::function<void()>& work) {
        double longest = 0;
        for (int i = 0; i < 5; ++i) {
            longest = std::max(longest, bench::Milliseconds(work));
        }
        return longest;
    };
    bench::Report("A teacher's slowest right login on the server's PC while ten other PCs guess at it",
                  slowest([&] { logIn({}, "SERVER"); }), 5000, "ms");
    bench::Report("The same on a PC where the teacher logged in before", slowest([&] { logIn("127.0.0.50", "T-PC"); }),
                  5000, "ms");
    bench::Report("The same on a PC that the teacher never used",
                  bench::Milliseconds([&] { logIn("127.0.0.60", "NEW-PC"); }), 65000, "ms");
    bench::Report("The same on a PC that the teacher never used, at the address of one of them",
                  bench::Milliseconds([&] { logIn("127.0.0.5", "NEW-PC"); }), 65000, "ms");
}

/// A pupil who sits anywhere in a computer room types the right password at twenty PCs she never used, one after
/// another; then eight other PCs guess at it for twenty seconds, as they do first at a classmate's, who logged in
/// nowhere.
void MeasureLoginAtNewPcs() {
    constexpr std::chrono::seconds kGuessing(20);
    kit::School school;
    school.SetPassword(kit::kPupil, "pupil");
    school.SetPassword(kit::kClassmate, "classmate");
    school.StartServer();
    const auto guesses = [&](std::int32_t classNumber) {
        const Flood flood(school, classNumber, 8);
        std::this_thread::sleep_for(kGuessing);
        return flood.answered();
    };
    const int atClassmate = guesses(kit::kClassmate);

    double slowest = 0;
    for (int pc = 1; pc <= 20; ++pc) {
        slowest = std::max(slowest, bench::Milliseconds([&] {
                               ProtocolClient pupil = school.ConnectFrom(Format("127.0.5.%d", pc));
                               const Sjis named =
                                   pupil.Ask(Format("080 LOGIN %d ROOM%02d", school.Member(kit::kPupil).userId, pc));
                               pupil.Prove("pupil", named.Mid(named.FindLastOf(" ") + 1));
                               pupil.Logout();
                           }));
    }
    bench::Report("A pupil's slowest right login at twenty new PCs in a row", slowest, 1000, "ms");

    bench::ReportAgainst("Wrong proofs answered to eight other PCs that guess at her password for 20 s",
                         guesses(kit::kPupil), 1.5, "at the classmate's", atClassmate, "proofs");
}

}  // namespace

int main() {
    rlimit descriptors = {};
    getrlimit(RLIMIT_NOFILE, &descriptors);
    descriptors.rlim_cur = descriptors.rlim_max;
    setrlimit(RLIMIT_NOFILE, &descriptors);

    MeasureLogin();
    MeasureRoundTrips(1);
    MeasureRoundTrips(kit::kClassSize);
    MeasureLargeSchool();
    MeasureAddressBooks();
    MeasureDatabaseLists();
    MeasureBusyBoard();
    MeasureBoardCounts();
    MeasureRemovalNotice();
    MeasureUpload();
    MeasureListImport();
    MeasureSilentResets();
    MeasureReload();
    MeasureLoginBesideHeldConnections();
    MeasureLoginUnderFlood();
    MeasureLoginAtNewPcs();
}
