// A lesson far busier than a real one: every pupil lists, posts, reads or mails about twice a second.

#include <algorithm>
#include <array>
#include <random>
#include <thread>

#include "base/format.h"
#include "base/side_job.h"
#include "formats/board_files.h"
#include "formats/roster_file.h"
#include "kit/figures.h"
#include "kit/note_builder.h"
#include "kit/school.h"

using namespace kuralim;
using namespace std::chrono_literals;

namespace {

constexpr auto kLessonLength = 60s;
constexpr int kFirstClass = 501;

enum class Kind { Login, Boards, Post, Listing, Reading, Mail, MailList };
constexpr std::array kKindNames = {"login", "boards", "post", "listing", "reading", "mail", "mail list"};

struct Tally {
    std::vector<double> milliseconds;
    std::array<std::vector<double>, kKindNames.size()> byKind;
    std::size_t posted = 0;
    std::size_t mailed = 0;
    int failed = 0;
};

Sjis BoardOf(int classCode) {
    return Format("組%d", classCode);
}

/// Gives the class-numbers of the new pupils.
std::vector<int> AddClasses(const kit::School& school, int classCount) {
    std::vector<int> pupils;
    const Profile roster(school.Programs() / kRosterFileName);
    const Profile boards(BoardDirectoryFile(school.KuralimPath()));
    for (int classCode = kFirstClass; classCode < kFirstClass + classCount; ++classCode) {
        const auto addPupils = [&](IniText& ini) {
            for (int seat = 1; seat <= kit::kClassSize; ++seat) {
                pupils.push_back(classCode * 100 + seat);
                ini.Set("Member", UserKey(pupils.back()),
                        RosterMember{.name = "児童", .rosterNumber = pupils.back()}.Value());
            }
        };
        const auto addBoard = [&](IniText& ini) {
            const BoardGroup group{.number = ini.GetInt("System", "GroupCount") + 1};
            ini.SetInt("System", "GroupCount", group.number);
            ini.SetSection(group.Section(), {{"ShortName", Format("B%04d", group.number)},
                                             {"Name", BoardOf(classCode)},
                                             {"Class", Sjis::Number(classCode)}});
        };
        bench::Require(
            roster.Change(addPupils) && boards.Change(addBoard) &&
                Profile(school.Programs() / kClassNameFileName).SetInt("Class", Sjis::Number(classCode), classCode),
            "adding a class");
    }
    return pupils;
}

Tally Attend(const kit::School& school, int pupil, const Bytes& note) {
    const auto end = std::chrono::steady_clock::now() + kLessonLength;
    const Sjis board = BoardOf(pupil / 100);
    std::minstd_rand random(pupil * 7919);
    Tally tally;
    const auto command = [&](Kind kind, const std::function<void()>& work) {
        std::this_thread::sleep_for(1ms * (random() % 1000));
        tally.milliseconds.push_back(bench::Milliseconds(work));
        tally.byKind[static_cast<std::size_t>(kind)].push_back(tally.milliseconds.back());
    };
    try {
        kit::ProtocolClient client = school.Connect();
        command(Kind::Login, [&] { client.Login(pupil); });
        while (std::chrono::steady_clock::now() < end) {
            std::vector<Sjis> posts;
            const Sjis classmate = Sjis::Number(pupil / 100 * 100 + random() % kit::kClassSize + 1);
            command(Kind::Boards, [&] { client.AskFrames("203 BBS-LIST"); });
            command(Kind::Post, [&] { client.Post(board, {{"TITL", "かんさつ"}}, note); });
            ++tally.posted;
            command(Kind::Listing, [&] { posts = client.AskFrames(Format("210 BBS-TOPIC %s 0", board)); });
            const Sjis post = TaggedRecord::From(posts.at(random() % posts.size()).Mid(1)).Get("FILE");
            command(Kind::Reading, [&] {
                tally.failed += client.AskData(Format("230 BBS-RECIVE %s %s", board, post)).Raw() != AsChars(note);
            });
            command(Kind::Mail, [&] { client.SendMail({{"TOB", classmate}, {"TITL", "見たよ"}}, note); });
            ++tally.mailed;
            command(Kind::MailList, [&] { client.AskFrames("110 MAIL-LIST"); });
        }
    } catch (const std::exception&) {
        ++tally.failed;
    }
    return tally;
}

/// Counts in a restarted server, so that only what reached the disk is found.
std::size_t CountStored(kit::School& school, const std::vector<int>& pupils) {
    school.KillServer();
    school.StartServer();
    kit::ProtocolClient teacher = school.Login(kit::kTeacher);
    std::size_t stored = 0;
    for (const int pupil : pupils) {
        stored += teacher.AskFrames(Format("111 MAIL-LIST %d", pupil)).size();
        stored += pupil % 100 == 1 ? teacher.AskFrames(Format("210 BBS-TOPIC %s 0", BoardOf(pupil / 100))).size() : 0;
    }
    return stored;
}

double Percentile99(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() * 99 / 100];
}

/// Gives the 99th percentile of a command.
double HoldLesson(int classCount) {
    kit::School school;
    const std::vector<int> pupils = AddClasses(school, classCount);
    const Bytes note = kit::NoteBuilder().Text("めが出ました\n").Drawing(Bytes(30'000, 1)).Encode();
    school.StartServer();
    std::vector<SideJob<Tally>> seats;
    for (const int pupil : pupils) {
        seats.emplace_back([&, pupil] { return Attend(school, pupil, note); });
    }
    std::vector<double> times;
    std::array<std::vector<double>, kKindNames.size()> byKind;
    std::size_t sent = 0;
    int failed = 0;
    for (SideJob<Tally>& seat : seats) {
        const Tally tally = seat.Take();
        times.insert(times.end(), tally.milliseconds.begin(), tally.milliseconds.end());
        for (std::size_t kind = 0; kind < byKind.size(); ++kind) {
            byKind[kind].insert(byKind[kind].end(), tally.byKind[kind].begin(), tally.byKind[kind].end());
        }
        sent += tally.posted + tally.mailed;
        failed += tally.failed;
    }
    bench::Require(!times.empty(), "holding the lesson");
    const double percentile = Percentile99(times);
    // Which commands make the 99th percentile, so that a miss says where to look.
    std::string percentiles;
    for (std::size_t kind = 0; kind < byKind.size(); ++kind) {
        bench::Require(!byKind[kind].empty(), "holding the lesson");
        percentiles += ", " + std::string(kKindNames[kind]) + Format(" %.1f", Percentile99(byKind[kind])).Utf8();
    }
    const auto lesson = Format("Lesson of %d pupils, %d commands", pupils.size(), times.size()).Utf8();
    bench::Report(lesson + Format(" (99th percentile %.1f ms", percentile).Utf8() + percentiles + " ms): failed",
                  failed, 0, "");
    bench::Report(lesson + ": posts and mails lost or doubled",
                  std::abs(static_cast<double>(sent) - static_cast<double>(CountStored(school, pupils))), 0, "");
    return percentile;
}

}  // namespace

int main() {
    bench::Report("Lesson of 40 pupils: 99th percentile of a command", HoldLesson(1), 20, "ms");
    bench::Report("Lesson of 400 pupils: 99th percentile of a command", HoldLesson(10), 10, "ms");
}
