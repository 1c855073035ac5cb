// A mail is told as delivered exactly when the recipient's mailbox holds it, and an entry there always has its note,
// however the write of the mailboxes ends: short of memory, or with a rename that fails after another went through.

#include <gmock/gmock.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <new>
#include <set>

#include "base/beneath.h"
#include "base/disk_seam.h"
#include "base/files.h"
#include "base/side_job.h"
#include "formats/roster_file.h"
#include "kit/failing_disk.h"
#include "kit/failing_memory.h"
#include "kit/school.h"
#include "kit/waiting.h"
#include "server/services/mail/mailboxes.h"

namespace kuralim::server {
namespace {

using namespace testing;

/// Whether the thread sleeps, as one waiting for a lock or for its turn to write does.
bool IsAsleep(pid_t thread) {
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t name = line.rfind(')');
    return name != std::string::npos && name + 2 < line.size() && line[name + 2] == 'S';
}

class Mailbox : public Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(server.config.load(school.Programs()));
        ASSERT_FALSE(server.roster.roster_load(school.Programs() / kRosterFileName, server.debugLog));
        pupil = server.roster.find_user_by_class_number(kit::kPupil);
        teacher = server.roster.find_user_by_class_number(kit::kTeacher);
        ASSERT_TRUE(pupil && teacher);
        // As the server's start does: the notes are written below a shared folder, and from then on each delivery
        // counts the recipient's unread mails.
        SetSharedFolders({server.config.networkPath, server.config.noteDataPath});
        mailboxes.count_all();
        school.Put(note, "note");
    }
    void TearDown() override {
        SetDiskGuard({});
        SetSharedFolders({});
    }

    Status Deliver(user_record& sender, user_record& recipient, const Sjis& title) const {
        TaggedRecord record{{"TITL", title}};
        return mailboxes.deliver(recipient, record, copied_note(note), Mailboxes::SentCopy{sender, 0, record});
    }

    Path MailboxOf(const user_record& user) const {
        return school.KuralimPath() / "MAIL" / (UserKey(user.id) + ".INI");
    }
    /// The titles in a section of a member's mailbox, with the names of their notes.
    std::map<Sjis, Sjis> Titles(const user_record& user, const Sjis& section) const {
        std::map<Sjis, Sjis> found;
        if (const Result<Sjis> text = ReadText(MailboxOf(user))) {
            IniText::Parse(*text).VisitEntries(section, [&](const Sjis&, const Sjis& value) {
                const TaggedRecord record = TaggedRecord::From(MailEntry::parse(value).record);
                found[record.Get("TITL")] = record.Get("FILE");
            });
        }
        return found;
    }
    std::set<Sjis> Notes(const user_record& user) const {
        std::set<Sjis> names;
        for (const FileInfo& file : ListFiles(school.NetworkPath() / Format("MAIL/M%06lu", user.id), "*.NTD")) {
            names.insert(file.path.Stem());
        }
        return names;
    }
    /// The mail is in the recipient's mailbox as told, and every entry there has its note and every note its entry.
    void ExpectToldAsHeld(const user_record& recipient, const Sjis& title, bool isToldDelivered,
                          bool isEveryNoteLinked = true) const {
        const std::map<Sjis, Sjis> received = Titles(recipient, "ReceiveBox2");
        EXPECT_EQ(received.contains(title), isToldDelivered) << title.Utf8();
        std::set<Sjis> linked;
        for (const auto& [each, file] : received) {
            linked.insert(file);
        }
        const std::set<Sjis> notes = Notes(recipient);
        EXPECT_TRUE(std::ranges::includes(notes, linked)) << title.Utf8();
        if (isEveryNoteLinked) {
            EXPECT_EQ(notes, linked) << title.Utf8();
        }
    }
    Sjis BytesOf(const user_record& user) const { return ReadText(MailboxOf(user)).ValueOr(Sjis("(none)")); }

    kit::School school;
    const Path note = school.Root() / "uploaded.NTD";
    Server server;
    Mailboxes mailboxes{server};
    UserPtr pupil;
    UserPtr teacher;
};

// A lack of memory at any allocation of a delivery, for good or for that one allocation: it throws only while both
// mailboxes are as they were, so that its sender, told of nothing, sends it again, and with memory back leaves no note
// behind; or it is delivered with its note and its copy.
TEST_F(Mailbox, AMailShortOfMemoryAtAnyStepIsDeliveredWithItsNoteOrThrowsLeavingTheMailboxesAsTheyWere) {
    if (!kit::FailingAllocations::kWorks) {
        GTEST_SKIP() << "a sanitizer's operator new stands in the kit's";
    }
    ASSERT_TRUE(Deliver(*pupil, *teacher, "first"));
    for (const std::optional<int> failures : {std::optional<int>(), std::optional<int>(1)}) {
        int delivered = 0;
        for (int after = 0, struck = 1; struck > 0; ++after) {
            SCOPED_TRACE(std::to_string(after) + " allocations, then " + (failures ? "one fails" : "none"));
            const Sjis title = Format("M%d-%d", after, failures.value_or(0));
            const Sjis sentBefore = BytesOf(*pupil);
            const Sjis receivedBefore = BytesOf(*teacher);
            Status told;
            bool threw = false;
            {
                const kit::FailingAllocations shortOfMemory(after, failures);
                try {
                    told = Deliver(*pupil, *teacher, title);
                } catch (const std::bad_alloc&) {
                    threw = true;
                }
                struck = shortOfMemory.Struck() ? 1 : 0;
            }
            if (threw) {
                EXPECT_EQ(BytesOf(*pupil), sentBefore);
                EXPECT_EQ(BytesOf(*teacher), receivedBefore);
            } else {
                EXPECT_TRUE(told);
                EXPECT_TRUE(Titles(*pupil, "SendBox2").contains(title));
                ++delivered;
            }
            // With no memory at all, a note stored before the throw stays, until the next mail stores its own there.
            ExpectToldAsHeld(*teacher, title, !threw, failures || !threw);
        }
        EXPECT_GT(delivered, 0);
    }
}

// Each step of the write of the recipient's mailbox failing in turn, its rename after the sender's too: a mail told as
// not sent is in neither mailbox, so that sending it again leaves one copy, and one told as sent is in both.
TEST_F(Mailbox, AMailWhoseRecipientsMailboxFailsAtAnyStepIsInBothMailboxesOrInNeither) {
    ASSERT_TRUE(Deliver(*pupil, *teacher, "first"));
    int failed = 0;
    for (int after = 0, struck = 1; struck > 0; ++after) {
        SCOPED_TRACE(std::to_string(after) + " steps of the recipient's mailbox, then one fails");
        const Sjis title = Format("D%d", after);
        Status told;
        {
            const kit::FailingDisk disk({.after = after, .onlyOnce = true, .within = MailboxOf(*teacher).Native()});
            told = Deliver(*pupil, *teacher, title);
            struck = disk.Struck() ? 1 : 0;
        }
        EXPECT_EQ(told.Ok(), struck == 0);
        EXPECT_EQ(Titles(*pupil, "SendBox2").contains(title), told.Ok());
        ExpectToldAsHeld(*teacher, title, told.Ok());
        failed += told ? 0 : 1;
    }
    EXPECT_GT(failed, 0);
}

// A teacher's mail to themself and a pupil's to the teacher share one write, which replaces the teacher's mailbox
// before the pupil's, whose rename then fails: both mails are in the teacher's mailbox, so both are told as delivered
// and keep their notes, the pupil's without its copy.
TEST_F(Mailbox, MailsOfOneWriteAreToldAsTheRecipientsMailboxHoldsThemWhereALaterRenameFails) {
    const std::string pupilsBox = "/" + UserKey(pupil->id).Utf8() + ".INI";
    const std::string teachersBox = "/" + UserKey(teacher->id).Utf8() + ".INI";
    bool isOneWrite = false;
    for (int attempt = 0; attempt < 10 && !isOneWrite; ++attempt) {
        std::mutex stepsLock;
        std::vector<std::pair<DiskStep, std::string>> steps;
        SetDiskGuard([&](DiskStep step, const std::string& path) {
            const std::lock_guard guard(stepsLock);
            const std::string box = path.ends_with(pupilsBox)     ? pupilsBox
                                    : path.ends_with(teachersBox) ? teachersBox
                                                                  : "";
            steps.emplace_back(step, box);
            return step == DiskStep::Rename && box == pupilsBox ? Status::Error(EIO) : Status();
        });
        const Sjis own = Format("self %d", attempt);
        const Sjis pupils = Format("pupil %d", attempt);
        std::atomic<pid_t> ownThread = 0;
        std::atomic<pid_t> pupilsThread = 0;
        // The writer takes its batch under the recipient's lock: held, both mails wait for one write, in this order.
        std::unique_lock held(teacher->mailbox_lock);
        SideJob<Status> ownMail([&] {
            ownThread = ::gettid();
            return Deliver(*teacher, *teacher, own);
        });
        // Let go before any assertion ends the test, or the mails would wait for it for ever.
        const bool isOwnWaiting = kit::WaitUntil([&] { return ownThread != 0 && IsAsleep(ownThread); });
        SideJob<Status> pupilsMail([&] {
            pupilsThread = ::gettid();
            return Deliver(*pupil, *teacher, pupils);
        });
        const bool areBothWaiting = isOwnWaiting && kit::WaitUntil([&] {
                                        return pupilsThread != 0 && IsAsleep(pupilsThread) && IsAsleep(ownThread);
                                    });
        held.unlock();
        EXPECT_TRUE(areBothWaiting);
        const bool isOwnDelivered = ownMail.Take().Ok();
        const bool isPupilsDelivered = pupilsMail.Take().Ok();
        SetDiskGuard({});

        const auto first = [&](DiskStep step, const std::string& box) {
            return std::ranges::find(steps, std::pair(step, box)) - steps.begin();
        };
        isOneWrite = first(DiskStep::Write, pupilsBox) < first(DiskStep::Rename, teachersBox) &&
                     first(DiskStep::Rename, teachersBox) < first(DiskStep::Rename, pupilsBox);
        SCOPED_TRACE(isOneWrite ? "in one write" : "in two writes");
        ExpectToldAsHeld(*teacher, own, isOwnDelivered);
        ExpectToldAsHeld(*teacher, pupils, isPupilsDelivered);
        EXPECT_EQ(isPupilsDelivered, isOneWrite);
    }
    EXPECT_TRUE(isOneWrite);
}

}  // namespace
}  // namespace kuralim::server
