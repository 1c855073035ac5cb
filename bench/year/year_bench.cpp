// A school after a year: a whole-school board of 20,000 posts, a class board of 3,000, a teacher's mailbox of 5,000
// mails and a database of 8,000 entries, with 400 pupils connected and 100 of them posting, reading and mailing.

#include <algorithm>
#include <array>
#include <random>
#include <thread>

#include "base/files.h"
#include "base/format.h"
#include "base/side_job.h"
#include "formats/board_files.h"
#include "formats/roster_file.h"
#include "kit/bare_replacement.h"
#include "kit/figures.h"
#include "kit/note_builder.h"
#include "kit/school.h"

using namespace kuralim;
using namespace std::chrono_literals;

namespace {

constexpr int kFirstClass = 501;
constexpr int kClasses = 10;
constexpr int kBusy = 100;
constexpr auto kBurst = 30s;
constexpr auto kSettling = 15s;
constexpr int kBigBoardPosts = 20000;
constexpr int kClassBoardPosts = 3000;
constexpr int kSmallBoardPosts = 100;
constexpr int kTeacherMails = 5000;
constexpr int kEntries = 8000;
constexpr char kWholeSchool[] = "全校";

Sjis ClassBoard(int classCode) {
    return Format("組%d", classCode);
}

Sjis ClassBoardFile(int classCode) {
    return Format("B%04d", classCode);
}

/// Posts as pupils leave them: a title, a date and a short note.
void FillBoard(const kit::School& school, const Sjis& shortName, int posts) {
    const Bytes note = kit::NoteBuilder().Text("きょうのかんさつ\n").Encode();
    const Path notes = BoardNoteFolder(school.NetworkPath(), shortName);
    std::string text = Format("[%s]\r\nEnd=%d\r\n", kPostSection, posts).Raw();
    for (int number = 1; number <= posts; ++number) {
        const TaggedRecord record = {{"DATE", Format("2025%02d%02d093000", number % 12 + 1, number % 28 + 1)},
                                     {"FILE", Format("B%07d", number)},
                                     {"FRMI", Sjis::Number(kFirstClass * 100 + number % kit::kClassSize + 1)},
                                     {"FRMN", "青木　さくら"},
                                     {"TITL", Format("あさがおのかんさつ %d 日目", number)}};
        text += (PostKey(number) + "=" + PostEntry{"230001", 0, *record.Build()}.Value() + "\r\n").Raw();
        school.Put(notes / (record.Get("FILE") + ".NTD"), note);
    }
    school.Put(BoardFile(school.KuralimPath(), shortName), Sjis::FromBytes(text));
}

std::vector<int> AddClasses(const kit::School& school) {
    std::vector<int> pupils;
    const bool added = Profile(school.Programs() / kRosterFileName).Change([&](IniText& roster) {
        for (int classCode = kFirstClass; classCode < kFirstClass + kClasses; ++classCode) {
            for (int seat = 1; seat <= kit::kClassSize; ++seat) {
                pupils.push_back(classCode * 100 + seat);
                roster.Set("Member", UserKey(pupils.back()),
                           RosterMember{.name = "児童", .rosterNumber = pupils.back()}.Value());
            }
        }
    }) && Profile(BoardDirectoryFile(school.KuralimPath())).Change([&](IniText& boards) {
        for (int classCode = kFirstClass; classCode < kFirstClass + kClasses; ++classCode) {
            const BoardGroup group{.number = boards.GetInt("System", "GroupCount") + 1};
            boards.SetInt("System", "GroupCount", group.number);
            boards.SetSection(group.Section(), {{"ShortName", ClassBoardFile(classCode)},
                                                {"Name", ClassBoard(classCode)},
                                                {"Class", Sjis::Number(classCode)}});
        }
    }) && Profile(school.Programs() / kClassNameFileName).Change([&](IniText& classes) {
        for (int classCode = kFirstClass; classCode < kFirstClass + kClasses; ++classCode) {
            classes.SetInt("Class", Sjis::Number(classCode), classCode);
        }
    });
    bench::Require(added, "adding the classes");
    return pupils;
}

/// The teacher's mailbox holds the one mail sent to it, copied until there are `mails`.
void FillTeachersMailbox(kit::School& school, int mails) {
    school.StartServer();
    school.Login(kFirstClass * 100 + 1).SendMail({{"TOB", Sjis::Number(kit::kTeacher)}, {"TITL", "しつもん"}}, {});
    school.StopServer();
    for (const FileInfo& file : ListFiles(school.KuralimPath() / "MAIL", "U*.INI")) {
        const Profile mailbox(file.path);
        const Sjis first = mailbox.Get("ReceiveBox2", "MAIL0000001");
        if (!first.empty() && mailbox.Read()->Keys("ReceiveBox2").size() == 1) {
            bench::Require(mailbox
                               .Change([&](IniText& box) {
                                   for (int number = 2; number <= mails; ++number) {
                                       box.Set("ReceiveBox2", Format("MAIL%07d", number), first);
                                   }
                                   box.SetInt("Mail2", "MailReceive", mails);
                               })
                               .Ok(),
                           "filling the mailbox");
            return;
        }
    }
    bench::Require(false, "finding the teacher's mailbox");
}

void FillDatabase(const kit::School& school, int entries) {
    kit::ProtocolClient pupil = school.Login(kFirstClass * 100 + 2);
    pupil.CreateDatabase("生き物図鑑");
    const Bytes note = kit::NoteBuilder().Text("はっぱ\n").Encode();
    for (int number = 1; number <= entries; ++number) {
        pupil.AddEntry({{"TITL", Format("こん虫 %d", number)}, {"CAT1", "虫"}, {"KEY1", "春"}}, note);
    }
}

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times.empty() ? 0 : times[times.size() / 2];
}

double Percentile99(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times.empty() ? 0 : times[times.size() * 99 / 100];
}

/// What the disk alone adds to replacing `big` over replacing `small`.
double BareReplacementsApart(const Path& big, const Path& small) {
    const std::vector<double> medians = bench::BareReplacements({big, small});
    return medians[0] - medians[1];
}

/// The mailbox that holds this many received mails.
Path MailboxWith(const kit::School& school, std::size_t mails) {
    for (const FileInfo& file : ListFiles(school.KuralimPath() / "MAIL", "U*.INI")) {
        if (Profile(file.path).Read()->Keys("ReceiveBox2").size() == mails) {
            return file.path;
        }
    }
    bench::Require(false, "finding a mailbox");
    return {};
}

/// One post or mail at a time on an idle server, so that only the size of the file differs.
void MeasureOneChange(const kit::School& school, const Bytes& note) {
    kit::ProtocolClient pupil = school.Login((kFirstClass + 1) * 100 + 3);
    constexpr int kRuns = 31;
    const auto postTo = [&](const Sjis& board) {
        return bench::Milliseconds([&] { pupil.Post(board, {{"TITL", "はっぴょう"}}, note); }, kRuns);
    };
    const double small = postTo(ClassBoard(kFirstClass + 1));
    const double big = postTo(kWholeSchool);
    bench::ReportAgainst("One post on a board of 20,000 posts", big, 2, "on a board of 100", small, "ms");
    // How much of the difference is the disk's: a board's file is replaced whole, and that is all it writes.
    bench::ReportAgainst("The same, what the big board adds to a post", big - small, 1.5,
                         "what it adds to a bare synced replacement of the file",
                         BareReplacementsApart(BoardFile(school.KuralimPath(), "B0001"),
                                               BoardFile(school.KuralimPath(), ClassBoardFile(kFirstClass + 1))),
                         "ms");
    const auto mailTo = [&](std::int32_t recipient) {
        return bench::Milliseconds(
            [&] {
                pupil.SendMail({{"TOB", Sjis::Number(recipient)}, {"TITL", "しつもん"}}, note);
            },
            kRuns);
    };
    const std::int32_t classmate = (kFirstClass + 1) * 100 + 4;
    const double toClassmate = mailTo(classmate);
    const double toTeacher = mailTo(kit::kTeacher);
    bench::ReportAgainst("One mail into the teacher's mailbox of 5,000", toTeacher, 2, "into a classmate's empty one",
                         toClassmate, "ms");
    bench::ReportAgainst("The same, what the teacher's mailbox adds to a mail", toTeacher - toClassmate, 1.5,
                         "what it adds to a bare synced replacement of the file",
                         BareReplacementsApart(MailboxWith(school, kTeacherMails + kRuns), MailboxWith(school, kRuns)),
                         "ms");
}

enum class Kind { Post, List, Read, Mail, MailList };
constexpr std::array kKindNames = {"post", "listing of the board", "reading of a post", "mail to the teacher",
                                   "listing of the pupil's mail"};

using Tally = std::array<std::vector<double>, kKindNames.size()>;

Tally Work(kit::ProtocolClient& client, int pupil, const Bytes& note, std::chrono::steady_clock::time_point end) {
    const Sjis board = pupil / 100 == kFirstClass ? ClassBoard(kFirstClass) : Sjis(kWholeSchool);
    std::minstd_rand random(pupil * 7919);
    Tally tally;
    const auto command = [&](Kind kind, const std::function<void()>& work) {
        std::this_thread::sleep_for(1ms * (random() % 500));
        tally[static_cast<std::size_t>(kind)].push_back(bench::Milliseconds(work));
    };
    while (std::chrono::steady_clock::now() < end) {
        std::vector<Sjis> posts;
        command(Kind::Post, [&] { client.Post(board, {{"TITL", "かんさつ"}}, note); });
        command(Kind::List, [&] { posts = client.AskFrames(Format("210 BBS-TOPIC %s 0", board)); });
        const Sjis post = TaggedRecord::From(posts.at(random() % posts.size()).Mid(1)).Get("FILE");
        command(Kind::Read, [&] { client.AskData(Format("230 BBS-RECIVE %s %s", board, post)); });
        command(Kind::Mail, [&] {
            client.SendMail({{"TOB", Sjis::Number(kit::kTeacher)}, {"TITL", "しつもん"}}, note);
        });
        command(Kind::MailList, [&] { client.AskFrames("110 MAIL-LIST"); });
    }
    return tally;
}

std::vector<kit::ProtocolClient> LogIn(const kit::School& school, const std::vector<int>& pupils) {
    std::vector<kit::ProtocolClient> clients;
    for (const int pupil : pupils) {
        clients.push_back(school.Login(pupil));
    }
    return clients;
}

void HoldSchoolYear() {
    kit::School school;
    const std::vector<int> pupils = AddClasses(school);
    FillTeachersMailbox(school, kTeacherMails);
    FillBoard(school, "B0001", kBigBoardPosts);
    FillBoard(school, ClassBoardFile(kFirstClass), kClassBoardPosts);
    FillBoard(school, ClassBoardFile(kFirstClass + 1), kSmallBoardPosts);
    school.StartServer();
    FillDatabase(school, kEntries);
    const Bytes note = kit::NoteBuilder().Text("めが出ました\n").Drawing(Bytes(30'000, 1)).Encode();
    MeasureOneChange(school, note);

    std::vector<kit::ProtocolClient> clients = LogIn(school, pupils);
    std::vector<Tally> tallies;
    const auto end = std::chrono::steady_clock::now() + kBurst;
    std::vector<SideJob<Tally>> busy;
    for (int seat = 0; seat < kBusy; ++seat) {
        busy.emplace_back([&, seat] { return Work(clients[seat], pupils[seat], note, end); });
    }
    for (SideJob<Tally>& each : busy) {
        tallies.push_back(each.Take());
    }
    const double peak = bench::PeakMegabytes(school.ServerProcessId());
    std::this_thread::sleep_for(kSettling);
    const double settled = bench::ResidentMegabytes(school.ServerProcessId());
    for (std::size_t kind = 0; kind < kKindNames.size(); ++kind) {
        std::vector<double> times;
        for (const Tally& tally : tallies) {
            times.insert(times.end(), tally[kind].begin(), tally[kind].end());
        }
        bench::Require(!times.empty(), "the burst");
        const std::string figure =
            "A year's school, 400 connected, 100 busy: " + std::string(kKindNames[kind]) +
            Format(", %d times (median %.1f ms), 99th percentile", times.size(), Median(times)).Utf8();
        bench::Report(figure, Percentile99(times), 20, "ms");
    }
    bench::Report("A year's school, 400 connected, 100 busy for 30 s: server's peak memory", peak, 300, "MB");
    bench::Report("The same, 15 s after the burst", settled, 300, "MB");

    clients.clear();
    school.KillServer();
    school.StartServer();
    clients = LogIn(school, pupils);
    const double restarted = bench::PeakMegabytes(school.ServerProcessId());
    bench::Report("The same school after a restart, 400 logged in: server's peak memory", restarted, 300, "MB");
}

}  // namespace

int main() {
    HoldSchoolYear();
}
