#include <atomic>
#include <filesystem>

#include "base/side_job.h"
#include "formats/roster_file.h"
#include "kit/failing_disk.h"
#include "served_school.h"

namespace kuralim::server {
namespace {

using namespace testing;
using kit::ProtocolClient;

class Mail : public ServedSchool {
protected:
    static void Send(ProtocolClient& client, const TaggedRecord& record) { client.SendMail(record, AsBytes("note")); }
    static Sjis Offer(ProtocolClient& client, const TaggedRecord& record) {
        client.Require("120 MAIL-SEND");
        client.SendRecord(record);
        return client.Receive();
    }
};

TEST_F(Mail, IsAnnouncedReadAndDeletedAndTheSendersCopyShowsEachStep) {
    Start();
    ProtocolClient sender = school.Login(kit::kPupil);
    ProtocolClient reader = school.Login(kit::kClassmate);
    const auto sendersCopy = [&] { return sender.AskRecords("140 MAIL-STATUS").at(0); };
    EXPECT_EQ(reader.Ask("090 NEWMAIL-CHECK"), "008 NO-MAIL");

    Send(sender, {{"TOB ", "30102"}, {"TITL", "あそぼう"}, {"FRMN", "校長"}, {"FRMB", "90901"}});
    EXPECT_EQ(reader.Ask("090 NEWMAIL-CHECK"), "040 NEW-MAIL");
    EXPECT_EQ(reader.Receive(), "030 OK\n");
    EXPECT_THAT(
        reader.AskRecords("110 MAIL-LIST"),
        ElementsAre(AllOf(HasValue("FILE", "R0000001"), HasValue("FRMB", "30101"), HasValue("SCLN", "みどり小学校"),
                          HasValue("TON ", school.Member(kit::kClassmate).name.Utf8()))));
    EXPECT_EQ(reader.AskData("160 MAIL-RECIVE2 R0000001"), "note");
    EXPECT_FALSE(sendersCopy().HasTag("READ"));

    reader.Require("135 MAIL-NRECIVE R0000001");
    const Path note = school.NetworkPath() / reader.Receive();
    EXPECT_EQ(*ReadText(note), "note");
    EXPECT_EQ(reader.Ask("090 NEWMAIL-CHECK"), "008 NO-MAIL");
    EXPECT_THAT(sendersCopy(), HasValue("READ", "20250610093000"));

    reader.Require("150 MAIL-DELETE R0000001");
    EXPECT_EQ(reader.Ask("150 MAIL-DELETE R0000001"), "009 NO_MAIL");
    EXPECT_THAT(sendersCopy(), HasValue("DELF", "1"));
    EXPECT_THAT(reader.AskFrames("110 MAIL-LIST"), IsEmpty());
    EXPECT_EQ(reader.Ask("130 MAIL-RECIVE R0000001"), "009 NO_MAIL");
    EXPECT_TRUE(Exists(note.WithExtension(".NTB")));
    EXPECT_THAT(school.EventLog().Utf8(), HasSubstr("\"MAIL\",\"READ\",1,30101,0000001,\"あそぼう\""));
}

TEST_F(Mail, AnotherProgramsChangesToAMailboxAreSeenAtTheNextReadAndWriteOfIt) {
    Start();
    ProtocolClient sender = school.Login(kit::kPupil);
    ProtocolClient reader = school.Login(kit::kClassmate);
    for (const Sjis& title : {Sjis("一"), Sjis("二"), Sjis("三")}) {
        Send(sender, {{"TOB ", "30102"}, {"TITL", title}});
    }
    const std::vector<TaggedRecord> mails = reader.AskRecords("110 MAIL-LIST");
    ASSERT_THAT(mails, SizeIs(3));

    // Another program retitles mail 1, removes mail 2, marks mail 3 deleted, adds mail 9 from the Internet and sets
    // the counter.
    const auto id = static_cast<std::uint32_t>(mails[0].Get("TOI ").ToInt());
    const Path mailbox = school.KuralimPath() / "MAIL" / (UserKey(id) + ".INI");
    IniText text = *Profile(mailbox).Read();
    const auto entry = [&](int number) { return text.Get("ReceiveBox2", Format("MAIL%07d", number)); };
    TaggedRecord retitled = mails[0];
    retitled["TITL"] = "書きかえた";
    TaggedRecord added = mails[0];
    added["TITL"] = "足した";
    added["FILE"] = "R0000009";
    text.Set("ReceiveBox2", "MAIL0000001", entry(1).Before(",") + ",0," + *retitled.Build());
    text.Set("ReceiveBox2", "MAIL0000003", entry(3).Before(",") + ",1," + entry(3).After(",").After(","));
    text.Remove("ReceiveBox2", "MAIL0000002");
    text.Set("ReceiveBox2", "MAIL0000009", "I9999999,0," + *added.Build());
    text.SetInt("Mail2", "MailReceive", 20);
    school.Put(school.NetworkPath() / Format("MAIL/M%06lu/R0000009.NTD", id), "足した");
    school.Put(mailbox, text.Text());

    EXPECT_THAT(Values(reader.AskRecords("110 MAIL-LIST"), "TITL"), ElementsAre(Sjis("書きかえた"), Sjis("足した")));
    EXPECT_EQ(reader.AskData("130 MAIL-RECIVE R0000009"), "足した");
    EXPECT_EQ(reader.Ask("130 MAIL-RECIVE R0000002"), "009 NO_MAIL");
    Send(sender, {{"TOB ", "30102"}, {"TITL", "四"}});
    EXPECT_THAT(Values(reader.AskRecords("110 MAIL-LIST"), "FILE"),
                ElementsAre(Sjis("R0000001"), Sjis("R0000009"), Sjis("R0000021")));
    for (const Sjis& file : {Sjis("R0000001"), Sjis("R0000021")}) {
        reader.AskData("130 MAIL-RECIVE " + file);
    }
    EXPECT_EQ(reader.Ask("090 NEWMAIL-CHECK"), "008 NO-MAIL");
}

/// The unread count goes on from the last one as mails come, but never past another program's change or a mail that
/// a full disk kept out.
TEST_F(Mail, TheUnreadCountFollowsEachMailAnotherProgramsChangeAndAFullDisk) {
    Start();
    std::optional<ProtocolClient> sender = school.Login(kit::kPupil);
    ProtocolClient teacher = school.Login(kit::kTeacher);
    const auto unread = [&] { return teacher.AskFrames("042 USERS 30102").at(0).Before(" ").ToInt(); };
    for (const Sjis& title : {Sjis("一"), Sjis("二"), Sjis("三")}) {
        Send(*sender, {{"TOB ", "30102"}, {"TITL", title}});
    }
    EXPECT_EQ(unread(), 3);

    // Another program marks mail 1 read and removes mail 2, at the size the file had.
    const Path mailbox = school.KuralimPath() / "MAIL" / (UserKey(school.Member(kit::kClassmate).userId) + ".INI");
    IniText text = *Profile(mailbox).Read();
    const Sjis first = text.Get("ReceiveBox2", "MAIL0000001");
    TaggedRecord read = TaggedRecord::From(first.After(",").After(","));
    read["READ"] = "20250610093000";
    text.Set("ReceiveBox2", "MAIL0000001", first.Before(",") + ",0," + *read.Build());
    text.Remove("ReceiveBox2", "MAIL0000002");
    school.Put(mailbox, text.Text());
    Send(*sender, {{"TOB ", "30102"}, {"TITL", "四"}});
    EXPECT_EQ(unread(), 2);
    sender.reset();

    for (int after = 0;; ++after) {
        bool struck = false;
        {
            ProtocolClient pupil = school.Login(kit::kPupil);
            EXPECT_EQ(Offer(pupil, {{"TOB ", "30102"}, {"TITL", "五"}}), "030 OK\n");
            const kit::FailingDisk disk({.after = after, .renames = true, .within = school.Root().Native()});
            pupil.SendData(AsBytes("note"));
            pupil.Send("090 NEWMAIL-CHECK");
            pupil.IsClosedByServer();
            struck = disk.Struck();
        }
        const std::size_t listed = school.Login(kit::kClassmate).AskFrames("110 MAIL-LIST").size();
        EXPECT_EQ(unread(), static_cast<int>(listed) - 1) << after;
        if (!struck) {
            break;
        }
    }
}

/// Whatever changes a mailbox, and in whatever order, the unread count that the server tells is the one that counting
/// the file afresh gives.
TEST_F(Mail, TheUnreadCountToldIsTheFilesOwnWhateverChangedTheMailbox) {
    enum class Step {
        Mailed,
        ToSelf,
        AtOnce,
        Held,
        Import,
        ImportedRead,
        Read,
        Delete,
        FullDisk,
        Login,
        Restart,
        Marked,
        Unmarked,
        Added,
        Removed
    };
    using enum Step;
    struct Case {
        Sjis title;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"mails read and deleted", {Mailed, Mailed, Read, Mailed, Delete, Delete, Mailed}},
        {"to oneself among others", {Mailed, ToSelf, Mailed, ToSelf, Read, Mailed}},
        {"several at once", {AtOnce, Read, AtOnce, Mailed}},
        {"from outside and held", {Import, Mailed, Held, ImportedRead, Import, Read, Mailed}},
        {"another program between logins", {Added, Login, Marked, Login, Added, Login, Unmarked, Login, Mailed}},
        {"another program between mails",
         {Added, Login, Added, Mailed, Marked, Mailed, Removed, Mailed, Unmarked, Read}},
        {"a full disk", {Mailed, FullDisk, Mailed, FullDisk, FullDisk, Read, FullDisk, Mailed}},
        {"restarts", {Restart, Marked, Restart, Added, Mailed, Restart, Mailed, Added, Restart, Login}},
    };
    const auto& owner = school.Member(kit::kClassmate);
    const Path mailbox = school.KuralimPath() / "MAIL" / (UserKey(owner.userId) + ".INI");
    const auto stored = [&] {
        const Result<Sjis> text = ReadText(mailbox);
        return text ? IniText::Parse(*text) : IniText();
    };
    const auto recount = [&] {
        int unread = 0;
        for (const IniText::Entry& entry : stored().Entries("ReceiveBox2")) {
            const Sjis rest = entry.value.After(",");
            unread += rest.ToInt() == 0 && !TaggedRecord::From(rest.After(",")).HasTag("READ");
        }
        return unread;
    };
    // Logged out at once, so that the member can log in again in the next step.
    const auto as = [&](std::int32_t member, const std::function<void(ProtocolClient&)>& work) {
        ProtocolClient client = school.Login(member);
        work(client);
        client.Logout();
    };
    const auto told = [&] {
        int unread = 0;
        as(kit::kTeacher,
           [&](ProtocolClient& teacher) { unread = teacher.AskFrames("042 USERS 30102").at(0).Before(" ").ToInt(); });
        return unread;
    };
    // As a teacher's program or a hand edit: the first mail flagged 0 that `pick` takes gets `edit`.
    const auto edit_first = [&](const std::function<bool(const TaggedRecord&)>& pick,
                                const std::function<void(IniText&, const Sjis& key, TaggedRecord&)>& edit) {
        IniText text = stored();
        for (const IniText::Entry& entry : text.Entries("ReceiveBox2")) {
            TaggedRecord record = TaggedRecord::From(entry.value.After(",").After(","));
            if (entry.value.After(",").ToInt() == 0 && pick(record)) {
                edit(text, entry.key, record);
                break;
            }
        }
        school.Put(mailbox, text.Text());
    };
    const auto first_unread = [&](ProtocolClient& client) {
        for (const TaggedRecord& mail : client.AskRecords("110 MAIL-LIST")) {
            if (!mail.HasTag("READ")) {
                return mail.Get("FILE");
            }
        }
        return Sjis();
    };
    int added = 0;
    int failing = 0;
    Start();
    for (const auto& [title, steps] : cases) {
        for (std::size_t at = 0; at < steps.size(); ++at) {
            SCOPED_TRACE((title + Format(", step %d", static_cast<int>(at))).Utf8());
            bool isTold = true;
            switch (steps[at]) {
            case Mailed:
                as(kit::kPupil, [&](ProtocolClient& pupil) {
                    pupil.SendMail({{"TOB ", "30102"}, {"TITL", title}}, AsBytes("note"));
                });
                break;
            case ToSelf:
                as(kit::kClassmate, [&](ProtocolClient& owner) {
                    owner.SendMail({{"TOB ", "30102"}, {"TITL", title}}, AsBytes("note"));
                });
                break;
            case AtOnce: {
                std::vector<SideJob<void>> sessions;
                for (int seat = 2; seat < 8; ++seat) {
                    sessions.emplace_back([&, seat] {
                        as(kit::kPupil + seat, [&](ProtocolClient& pupil) {
                            pupil.SendMail({{"TOB ", "30102"}, {"TITL", title}}, AsBytes("n"));
                        });
                    });
                }
                // Meanwhile the owner reads and deletes, and a teacher looks into the same mailbox.
                sessions.emplace_back([&] {
                    as(kit::kClassmate, [&](ProtocolClient& owner) {
                        for (int each = 0; each < 3; ++each) {
                            owner.AskData("130 MAIL-RECIVE " + first_unread(owner));
                            owner.Ask("150 MAIL-DELETE " + first_unread(owner));
                        }
                    });
                });
                sessions.emplace_back([&] {
                    as(kit::kTeacher, [&](ProtocolClient& teacher) {
                        for (int each = 0; each < 3; ++each) {
                            teacher.AskFrames("111 LIST 30102");
                        }
                    });
                });
                for (auto& session : sessions) {
                    session.Take();
                }
                break;
            }
            case Held:
                as(kit::kPupil, [&](ProtocolClient& pupil) {
                    pupil.SendMail({{"TOB ", "30102"}, {"SDTE", clock.LocalNow().PlusDays(1).Text("%Y%m%d")}},
                                   AsBytes("held"));
                });
                AdvanceDays(1);
                Start();
                break;
            case Import:
                ServedSchool::Import({{"INET", "1"}, {"TITL", title}, {"TOXI", "30102 x <midori@school.example>"}});
                break;
            case ImportedRead:
                // What the gateway leaves is stored as it stands, a read mark too.
                ServedSchool::Import({{"INET", "1"},
                                      {"TITL", title},
                                      {"TOXI", "30102 x <midori@school.example>"},
                                      {"READ", "20250610093000"}});
                break;
            case Read:
                as(kit::kClassmate,
                   [&](ProtocolClient& owner) { owner.AskData("130 MAIL-RECIVE " + first_unread(owner)); });
                break;
            case Delete:
                as(kit::kClassmate, [&](ProtocolClient& owner) {
                    owner.Ask("150 MAIL-DELETE " + owner.AskRecords("110 MAIL-LIST").at(0).Get("FILE"));
                });
                break;
            case FullDisk: {
                ProtocolClient pupil = school.Login(kit::kPupil);
                EXPECT_EQ(Offer(pupil, {{"TOB ", "30102"}, {"TITL", title}}), "030 OK\n");
                const kit::FailingDisk disk(
                    {.after = failing++ % 4, .renames = true, .within = school.Root().Native()});
                pupil.SendData(AsBytes("note"));
                pupil.Send("090 NEWMAIL-CHECK");
                // Ended, so that the pupil can log in again in the next step.
                EXPECT_TRUE(pupil.IsClosedByServer());
                EXPECT_TRUE(disk.Struck());
                break;
            }
            case Login: as(kit::kClassmate, [](ProtocolClient&) {}); break;
            case Restart: Start(); break;
            case Marked:
                edit_first([](const TaggedRecord& mail) { return !mail.HasTag("READ"); },
                           [](IniText& text, const Sjis& key, TaggedRecord& mail) {
                               mail["READ"] = "20250610093000";
                               text.Set("ReceiveBox2", key,
                                        text.Get("ReceiveBox2", key).Before(",") + ",0," + *mail.Build());
                           });
                isTold = false;
                break;
            case Unmarked:
                edit_first([](const TaggedRecord& mail) { return mail.HasTag("READ"); },
                           [](IniText& text, const Sjis& key, TaggedRecord& mail) {
                               mail.Remove("READ");
                               text.Set("ReceiveBox2", key,
                                        text.Get("ReceiveBox2", key).Before(",") + ",0," + *mail.Build());
                           });
                isTold = false;
                break;
            case Added: {
                const Sjis file = Format("R%07d", 9000000 + ++added);
                school.Put(school.NetworkPath() / Format("MAIL/M%06lu/", owner.userId) / (file + ".NTD"), "added");
                edit_first([](const TaggedRecord&) { return true; },
                           [&](IniText& text, const Sjis&, TaggedRecord& mail) {
                               mail["FILE"] = file;
                               mail.Remove("READ");
                               text.Set("ReceiveBox2", "MAIL" + file.Mid(1), "I9999999,0," + *mail.Build());
                           });
                isTold = false;
                break;
            }
            case Removed:
                edit_first([](const TaggedRecord&) { return true; },
                           [](IniText& text, const Sjis& key, TaggedRecord&) { text.Remove("ReceiveBox2", key); });
                isTold = false;
                break;
            }
            if (isTold) {
                EXPECT_EQ(told(), recount());
            }
        }
    }
}

TEST_F(Mail, ThePurgeTakesAnEntryUnderAKeyOfAnotherShapeWhenDueButNoOtherMailsNote) {
    school.SetSystem("Mail", "HoldDates", "10");
    Start();
    {
        ProtocolClient sender = school.Login(kit::kPupil);
        for (const Sjis& title : {Sjis("一"), Sjis("二")}) {
            Send(sender, {{"TOB ", "30102"}, {"TITL", title}});
        }
    }
    // Deleted entries added by hand, each seeming to give the number of a mail that is kept.
    const std::uint32_t id = school.Member(kit::kClassmate).userId;
    const Path mailbox = school.KuralimPath() / "MAIL" / (UserKey(id) + ".INI");
    IniText text = *Profile(mailbox).Read();
    const Sjis removed = "I9999999,1," + *TaggedRecord{{"DATE", "20250610080000"}, {"TITL", "x"}}.Build();
    for (const Sjis& key : {Sjis("MAIL0000001x"), Sjis("MAIL 0000002"), Sjis("MAIL2"), Sjis("MAIL-000001")}) {
        text.Set("ReceiveBox2", key, removed);
    }
    // Listed and counted as unread, but no reading finds it: only the purge takes it away.
    text.Set("ReceiveBox2", "MAIL1",
             "I9999999,0," + *TaggedRecord{{"DATE", "20000101000000"}, {"FILE", "R0000001"}, {"TITL", "古"}}.Build());
    school.Put(mailbox, text.Text());
    Start();
    ProtocolClient reader = school.Login(kit::kClassmate);
    EXPECT_THAT(Values(reader.AskRecords("110 MAIL-LIST"), "TITL"), ElementsAre(Sjis("一"), Sjis("二")));
    for (const Sjis& file : {Sjis("R0000001"), Sjis("R0000002")}) {
        EXPECT_EQ(reader.AskData("130 MAIL-RECIVE " + file), "note") << file.Utf8();
    }
    EXPECT_EQ(reader.Ask("090 NEWMAIL-CHECK"), "008 NO-MAIL");
}

TEST_F(Mail, IsPrivate) {
    Start();
    ProtocolClient pupil = school.Login(kit::kPupil);
    Send(pupil, {{"TOB ", "30102"}});
    EXPECT_EQ(pupil.Ask("111 LIST 30102"), "008 NO_USER");
    EXPECT_EQ(pupil.Ask("161 GET R0000001 30102"), "008 NO_USER");
    EXPECT_EQ(pupil.Ask("130 GET ..\\00001"), "009 NO_MAIL");

    ProtocolClient teacher = school.Login(kit::kTeacher);
    EXPECT_EQ(teacher.AskFrames("111 LIST 30102").size(), 1U);
    EXPECT_EQ(teacher.AskData("161 GET R0000001 30102"), "note");
}

// A class that a teacher has in charge has a mailbox named by its ID; whichever class is taken in charge first after a
// reload of the roster or a restart, each class finds its own mail and no other's.
TEST_F(Mail, ToAClassStaysThatClassesThroughAReloadAndARestart) {
    Start();
    ProtocolClient teacher = school.Login(kit::kTeacher);
    teacher.Require("082 SETCLASS 301");
    {
        ProtocolClient pupil = school.Login(kit::kPupil);
        Send(pupil, {{"TOB ", "30100"}, {"TITL", "3年1組のみなさんへ"}});
        pupil.Logout();
    }
    for (const bool restart : {false, true}) {
        // Another class first: the one that the teacher has in charge, which a login takes.
        teacher.Require("082 SETCLASS 302");
        if (restart) {
            Start();
            teacher = school.Login(kit::kTeacher);
        } else {
            teacher.Require("005 RESETFILE");
            teacher.Require("082 SETCLASS 302");
        }
        teacher.Require("082 SETCLASS 301");
        EXPECT_THAT(teacher.AskFrames("111 LIST 30200"), IsEmpty()) << restart;
        EXPECT_THAT(teacher.AskRecords("111 LIST 30100"), ElementsAre(HasValue("TITL", "3年1組のみなさんへ")))
            << restart;
    }
}

TEST_F(Mail, ToNobodyOrCutShortChangesNothing) {
    Start();
    {
        ProtocolClient pupil = school.Login(kit::kPupil);
        EXPECT_EQ(Offer(pupil, {{"TOB ", "39999"}}), "008 NO_USER\r\n");
        EXPECT_EQ(Offer(pupil, {{"TOI ", "39999"}, {"SDTE", "20990101"}}), "008 NO_USER\r\n");
        EXPECT_EQ(Offer(pupil, {{"TOB ", "30102"}}), "030 OK\n");
        pupil.Send("half a note");
    }
    school.Login(kit::kPupil);
    EXPECT_THAT(ListFiles(school.KuralimPath() / "MAIL"), IsEmpty());
}

TEST_F(Mail, ThatCannotBeStoredEndsTheConnection) {
    Start();
    ProtocolClient pupil = school.Login(kit::kPupil);
    EXPECT_EQ(Offer(pupil, {{"TOB ", "30102"}}), "030 OK\n");
    const kit::FailingDisk disk;
    pupil.SendData(AsBytes("note"));
    EXPECT_TRUE(pupil.IsClosedByServer());
}

TEST_F(Mail, OnAFullDiskIsInBothBoxesOrInNeither) {
    Start();
    std::size_t sent = 0;
    for (const TaggedRecord& record :
         {TaggedRecord{{"TOB ", "30102"}}, TaggedRecord{{"TOB ", "30101"}},
          TaggedRecord{{"TOXI", "friend@far.example"}}, TaggedRecord{{"TOB ", "30102"}, {"SDTE", "20990101"}}}) {
        const Path spool = school.SpoolPath() / (record.HasTag("SDTE") ? "HOLD" : "SEND");
        const auto delivered = [&] {
            return record.HasTag("TOXI") || record.HasTag("SDTE")
                       ? SpoolSet::List(spool).size()
                       : school.Login(record.Get("TOB ").ToInt()).AskFrames("110 MAIL-LIST").size();
        };
        std::size_t acknowledged = 0;
        for (int after = 0;; ++after) {
            bool struck = false;
            {
                ProtocolClient pupil = school.Login(kit::kPupil);
                EXPECT_EQ(Offer(pupil, record), "030 OK\n");
                const kit::FailingDisk disk({.after = after, .renames = true, .within = school.Root().Native()});
                pupil.SendData(AsBytes("note"));
                // Nothing answers an upload that was stored; the next command is answered.
                pupil.Send("090 NEWMAIL-CHECK");
                const bool isAcknowledged = !pupil.IsClosedByServer();
                acknowledged += isAcknowledged ? 1 : 0;
                sent += isAcknowledged ? 1 : 0;
                struck = disk.Struck();
            }
            EXPECT_EQ(school.Login(kit::kPupil).AskFrames("140 MAIL-STATUS").size(), sent) << after;
            EXPECT_EQ(delivered(), acknowledged) << after;
            if (!struck) {
                break;
            }
        }
        EXPECT_GT(acknowledged, 0U);
    }
}

/// A mail to the Internet or held till its day is marked for the gateway, or for the release of held mail, only once
/// its sender's copy is written: where that copy fails, or the marker cannot be put in place, nothing took the mail
/// meanwhile, the sender is told it was not sent, and neither box keeps it.
TEST_F(Mail, GoesIntoTheSpoolForOthersToTakeOnlyOnceItsSendersCopyIsWritten) {
    enum class Failing { Nothing, SendersCopy, Marker };
    const struct {
        const char* what;
        TaggedRecord record;
        Failing failing;
    } cases[] = {
        {"to the Internet", {{"TOXI", "friend@far.example"}}, Failing::Nothing},
        {"to the Internet, its copy on a full disk", {{"TOXI", "friend@far.example"}}, Failing::SendersCopy},
        {"to the Internet, without its marker", {{"TOXI", "friend@far.example"}}, Failing::Marker},
        {"held", {{"TOB ", "30102"}, {"SDTE", "20990101"}}, Failing::Nothing},
        {"held, its copy on a full disk", {{"TOB ", "30102"}, {"SDTE", "20990101"}}, Failing::SendersCopy},
        {"held, without its marker", {{"TOB ", "30102"}, {"SDTE", "20990101"}}, Failing::Marker},
    };
    Start();
    const std::string mailbox =
        (school.KuralimPath() / "MAIL" / (UserKey(school.Member(kit::kPupil).userId) + ".INI")).Native();
    const auto copies = [&] { return school.Login(kit::kPupil).AskFrames("140 MAIL-STATUS").size(); };
    for (const auto& c : cases) {
        const Path spool = school.SpoolPath() / (c.record.HasTag("SDTE") ? "HOLD" : "SEND");
        const std::size_t sets = SpoolSet::List(spool).size();
        const std::size_t copied = copies();
        std::atomic<bool> isRecorded = false;
        std::atomic<int> markedAtCopy = -1;
        bool isAcknowledged = false;
        {
            ProtocolClient pupil = school.Login(kit::kPupil);
            EXPECT_EQ(Offer(pupil, c.record), "030 OK\n") << c.what;
            const std::shared_ptr<void> guarded(nullptr, [](void*) { SetDiskGuard({}); });
            SetDiskGuard([&, folder = spool.Native()](DiskStep step, const std::string& path) {
                const bool isSpooled = step == DiskStep::Rename && path.starts_with(folder);
                isRecorded = isRecorded || (isSpooled && path.ends_with(".HDR"));
                if (isRecorded && path == mailbox) {
                    if (markedAtCopy < 0) {
                        markedAtCopy = static_cast<int>(SpoolSet::List(spool).size() - sets);
                    }
                    return c.failing == Failing::SendersCopy ? Status::Error(ENOSPC) : Status();
                }
                return c.failing == Failing::Marker && isSpooled && path.ends_with(".Q") ? Status::Error(EIO)
                                                                                         : Status();
            });
            pupil.SendData(AsBytes("note"));
            pupil.Send("090 NEWMAIL-CHECK");
            isAcknowledged = !pupil.IsClosedByServer();
        }
        EXPECT_EQ(markedAtCopy, 0) << c.what << ": marked before its sender's copy was written";
        EXPECT_EQ(isAcknowledged, c.failing == Failing::Nothing) << c.what;
        const std::size_t added = isAcknowledged ? 1 : 0;
        EXPECT_EQ(SpoolSet::List(spool).size(), sets + added) << c.what;
        EXPECT_EQ(copies(), copied + added) << c.what;
        // A header, a note and a marker for each set: nothing half written is left beside them.
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& file : std::filesystem::directory_iterator(spool.Native())) {
            ++files;
        }
        EXPECT_EQ(files, 3 * (sets + added)) << c.what;
    }
}

/// A counter or a mail that another program wrote at the last number has no mail written over another: the mail that
/// would need a number beyond it is refused, and both boxes are as they were.
TEST_F(Mail, ACounterOrAMailAtTheTopOfTheNumbersHasNoMailWrittenOverAnother) {
    Start();
    {
        ProtocolClient pupil = school.Login(kit::kPupil);
        Send(pupil, {{"TOB ", "30102"}, {"TITL", "一"}});
    }
    // The sender's mailbox holds the copy, the recipient's the mail.
    std::map<Sjis, Path> boxes;
    for (const FileInfo& file : ListFiles(school.KuralimPath() / "MAIL")) {
        if (!file.isFolder) {
            const Sjis section =
                Profile(file.path).Read()->Find("SendBox2", "MAIL0000001") ? Sjis("SendBox2") : Sjis("ReceiveBox2");
            boxes[section] = file.path;
        }
    }
    ASSERT_EQ(boxes.size(), 2U);
    for (const auto& [section, counter] :
         {std::pair(Sjis("ReceiveBox2"), Sjis("MailReceive")), std::pair(Sjis("SendBox2"), Sjis("MailSend"))}) {
        const Path& box = boxes[section];
        IniText text = IniText::Parse(*ReadText(box));
        text.Set("Mail2", counter, "2147483647");
        text.Set(section, "MAIL2147483647", text.Get(section, "MAIL0000001"));
        school.Put(box, text.Text());
        const Result<Sjis> before = ReadText(box);
        {
            ProtocolClient pupil = school.Login(kit::kPupil);
            EXPECT_EQ(Offer(pupil, {{"TOB ", "30102"}, {"TITL", "二"}}), "030 OK\n");
            pupil.SendData(AsBytes("note"));
            pupil.Send("090 NEWMAIL-CHECK");
            EXPECT_TRUE(pupil.IsClosedByServer()) << section.Utf8();
        }
        EXPECT_EQ(*ReadText(box), *before) << section.Utf8();
        for (const auto& [other, path] : boxes) {
            EXPECT_THAT(ReadText(path)->Utf8(), Not(HasSubstr("二"))) << section.Utf8();
        }
        // The mailbox as it was, for the next case.
        text.Remove(section, "MAIL2147483647");
        text.Set("Mail2", counter, "1");
        school.Put(box, text.Text());
    }
}

TEST_F(Mail, FortyPupilsMailTheTeacherAtOnceAndEachMailSurvivesAKillLinkedToItsCopy) {
    Start();
    std::vector<SideJob<void>> pupils;
    for (int seat = 0; seat < kit::kClassSize; ++seat) {
        pupils.emplace_back([this, seat] {
            ProtocolClient pupil = school.Login(kit::kPupil + seat);
            pupil.SendMail({{"TOB ", Sjis::Number(kit::kTeacher)}, {"TITL", Sjis::Number(seat)}},
                           Format("note %d", seat).View());
        });
    }
    for (auto& pupil : pupils) {
        pupil.Take();
    }
    school.KillServer();
    school.StartServer();

    ProtocolClient teacher = school.Login(kit::kTeacher);
    const std::vector<TaggedRecord> mails = teacher.AskRecords("110 MAIL-LIST");
    std::set<Sjis> names;
    for (const TaggedRecord& mail : mails) {
        const int seat = mail.Number("TITL");
        names.insert(mail.Get("FILE"));
        EXPECT_EQ(teacher.AskData("160 MAIL-RECIVE2 " + mail.Get("FILE")), Format("note %d", seat));
        EXPECT_EQ(mail.Get("MSGI").Before("@"), "M0000001." + mail.Get("FRMI"));
        // The teacher's reading reaches the one copy that the mail links to.
        teacher.Require("135 MAIL-NRECIVE " + mail.Get("FILE"));
        teacher.Receive();
        EXPECT_THAT(school.Login(kit::kPupil + seat).AskRecords("140 MAIL-STATUS"),
                    ElementsAre(AllOf(HasValue("MSGI", mail.Get("MSGI").Utf8()),
                                      Truly([](const TaggedRecord& copy) { return copy.HasTag("READ"); }))))
            << seat;
    }
    EXPECT_EQ(mails.size(), 40U);
    EXPECT_EQ(names.size(), 40U);
    EXPECT_TRUE(names.contains("R0000001") && names.contains("R0000040"));
}

TEST_F(Mail, ToTheInternetLeavesAsACompleteSetAndOverwritesNoOther) {
    school.SetSystem("Internet", "SeqNumber", "999999");
    const Path waiting = school.Put(school.SpoolPath() / "SEND/B0000000.HDR", "waiting");
    Start();
    ProtocolClient teacher = school.Login(kit::kTeacher);
    Send(teacher, {{"TOXI", "friend@far.example"}, {"TITL", "件名"}});

    EXPECT_EQ(*ReadText(waiting), "waiting");
    EXPECT_EQ(*ReadText(school.SpoolPath() / "SEND/B0000001.NTD"), "note");
    EXPECT_THAT(teacher.Require("043 mon_sendmail").Utf8(), EndsWith(" 1"));
    EXPECT_THAT(TakeSent(), ElementsAre(AllOf(HasValue("INET", "1"), HasValue("MAIL", "件名"), HasValue("TCHR", "1"),
                                              HasValue("MSGI", "M0000001.800001@0300000001"))));
    EXPECT_EQ(school.System().Get("Internet", "SeqNumber"), "1");
}

}  // namespace
}  // namespace kuralim::server
