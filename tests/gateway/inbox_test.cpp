#include "gateway/core/spool/inbox.h"

#include <set>

#include "formats/base64.h"
#include "gateway/post_office.h"
#include "kit/failing_disk.h"

namespace kuralim::gateway {
namespace {

using testing::ElementsAre;
using testing::Field;
using testing::IsEmpty;
using testing::SizeIs;

class InboxTest : public testing::Test, public PostOffice {
protected:
    static std::string MailWithSet(const Sjis& record, const std::optional<std::string>& note) {
        const auto part = [](const std::string& name, const std::string& content) {
            return "--b\r\nContent-Type: application/octet-stream; name=\"" + name +
                   "\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" + EncodeBase64(content) + "\r\n\r\n";
        };
        return "From: a@x\r\nMessage-Id: <new@x>\r\nContent-Type: multipart/mixed; Boundary=\"b\"\r\n\r\n" +
               part("B1.HDR", record.Raw()) + (note ? part("B1.NTD", *note) : "") + "--b--\r\n";
    }
    std::vector<MailRow> Rows(ListKind kind) { return inbox.BuildReceiveList(kind).rows; }

    Inbox inbox{transfer};
};

TEST_F(InboxTest, MailWaitsForTheTeacherUnlessItIsForOne) {
    const Path waiting = Fetched(PlainMail("30101 hello"));
    Fetched(PlainMail("90901 hello"));
    EXPECT_THAT(Rows(ListKind::Waiting), ElementsAre(Field(&MailRow::file, waiting)));
    EXPECT_THAT(Rows(ListKind::Records), IsEmpty());
    ASSERT_THAT(Received(), SizeIs(1));
    EXPECT_EQ(*Received()[0].ReadHeader(),
              "HEADINET0019ENV 0012FRMX027Suzuki <suzuki@example.org>TITL01190901 helloMAIL01190901 hello"
              "TOXI021midori@school.exampleDATE01420051005090703++++");

    ASSERT_TRUE(inbox.Delete(waiting));
    EXPECT_THAT(Rows(ListKind::Records), ElementsAre(Field(&MailRow::processing, "90901削除")));
    EXPECT_THAT(complaints, IsEmpty());
}

TEST_F(InboxTest, ARedirectionBeatsThePupilThatTheMailNames) {
    const Path mail = Fetched(PlainMail("trip", "To: 30101 <midori@school.example>\r\n"));
    ASSERT_TRUE(inbox.ReceiveByHand(mail, Redirection{"30115", true}));
    const TaggedRecord record = TaggedRecord::From(*Received().at(0).ReadHeader());
    EXPECT_EQ(record.Get("MAIL"), "30115 trip");
    EXPECT_EQ(record.Get("TOXI"), "midori@school.example");
    EXPECT_EQ(Rows(ListKind::Records).at(0).subject, "30115 trip");
    EXPECT_EQ(ReadText(school.LogDir() / mail.Leaf())->Raw(),
              "X-KRD-Chek: 190901\r\n" + PlainMail("trip", "To: 30101 <midori@school.example>\r\n"));
}

TEST_F(InboxTest, OnlyTheServersOwnRecordsSkipTheRules) {
    Fetched(MailWithSet("HEADCOMM004a\r\nbINET0016MSGI003old++++", std::nullopt));
    const Path forged = Fetched(MailWithSet("HEADINET0011MAIL00530101++++", std::nullopt));
    Fetched(MailWithSet("HEADINET0011++++", ""));
    EXPECT_THAT(Rows(ListKind::Waiting), ElementsAre(Field(&MailRow::file, forged)));
    ASSERT_THAT(Received(), SizeIs(1));
    EXPECT_EQ(*Received()[0].ReadHeader(), "HEADCOMM002abINET0016MSGI003oldFRMX003a@x++++");
    EXPECT_THAT(Rows(ListKind::Records), SizeIs(1)) << "the mail with the empty note";
}

TEST_F(InboxTest, AZeroByteInAnotherSchoolsRecordLeavesOnlyItsValue) {
    const Bytes note = kit::NoteBuilder().Text("こんにちは\n").Encode();
    Fetched(MailWithSet("HEADTITL005題\0名SCLT0100300000002TOXI01190901 <a@x>DATE01420250610093000++++",
                        std::string(AsChars(note))));
    EXPECT_THAT(Rows(ListKind::Waiting), IsEmpty());
    EXPECT_THAT(Rows(ListKind::Records), IsEmpty()) << "mail for a teacher keeps no copy";
    ASSERT_THAT(Received(), SizeIs(1));
    EXPECT_EQ(*Received()[0].ReadHeader(),
              "HEADDATE01420250610093000SCLT0100300000002TITL004題名TOXI01190901 <a@x>FRMX003a@xMSGI005new@x++++");
}

TEST_F(InboxTest, AFullDiskLeavesTheMailWaitingAndNoHalfSet) {
    const Path mail = Fetched(PlainMail("trip"));
    for (int step = 0;; ++step) {
        complaints.clear();
        const kit::FailingDisk disk({.after = step, .within = "/B"});
        if (inbox.ReceiveByHand(mail, Redirection{"全校"})) {
            EXPECT_FALSE(disk.Struck());
            EXPECT_GT(step, 10);
            break;
        }
        ASSERT_TRUE(Exists(mail)) << step;
        EXPECT_THAT(complaints, SizeIs(1));
        EXPECT_THAT(ListFiles(settings.ReceiveFolder()), IsEmpty());
        EXPECT_THAT(ListFiles(settings.logDir, "B*"), IsEmpty());
    }
    EXPECT_THAT(Received(), SizeIs(1));
    EXPECT_FALSE(Exists(mail));
}

TEST_F(InboxTest, AMailStaysUntilTheFolderOfItsSetIsSynced) {
    const Path mail = Fetched(PlainMail("trip"));
    const std::string folder = settings.ReceiveFolder().Native();
    SetDiskGuard([&](DiskStep step, const std::string& path) {
        return step == DiskStep::Sync && path == folder ? Status::Error(EIO) : Status();
    });
    // Also where the set is there from before.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_FALSE(inbox.ReceiveByHand(mail, Redirection{"全校"}));
        EXPECT_TRUE(Exists(mail)) << attempt;
        EXPECT_THAT(std::exchange(complaints, {}), SizeIs(1));
    }
    SetDiskGuard({});
    EXPECT_TRUE(inbox.ReceiveByHand(mail, Redirection{"全校"}));
    EXPECT_FALSE(Exists(mail));
    EXPECT_THAT(Received(), SizeIs(1));
}

TEST_F(InboxTest, MailsBecomeSetsTogetherAndThoseOfASyncThatFailedWait) {
    std::vector<Path> mails;
    for (int i = 0; i < 40; ++i) {
        mails.push_back(Fetched(PlainMail(Format("90901 trip %d", i))));
    }
    // The intake note of the second batch cannot be synced: its mails wait, with no set and no marker.
    int notesSynced = 0;
    SetDiskGuard([&](DiskStep step, const std::string& path) {
        const bool isNote = step == DiskStep::Sync && path.ends_with(".SET");
        return isNote && ++notesSynced == 2 ? Status::Error(EIO) : Status();
    });
    const MailList list = inbox.BuildReceiveList(ListKind::Waiting);
    SetDiskGuard({});
    EXPECT_FALSE(list.sound);
    EXPECT_THAT(list.rows, SizeIs(8));
    EXPECT_THAT(complaints, SizeIs(1));
    EXPECT_THAT(Received(), SizeIs(32));
    EXPECT_THAT(ListFiles(settings.ReceiveFolder(), "*.HDR"), SizeIs(32));
    EXPECT_THAT(ListFiles(settings.FetchedFolder()), SizeIs(8));

    EXPECT_THAT(Rows(ListKind::Waiting), IsEmpty());
    EXPECT_THAT(Received(), SizeIs(40));
    EXPECT_THAT(ListFiles(settings.FetchedFolder()), IsEmpty());
}

TEST_F(InboxTest, AMailWhoseMarkerFailedComesInLaterWhereTheNoteOfItsBatchStays) {
    const Path first = Fetched(PlainMail("90901 trip 1"));
    const Path second = Fetched(PlainMail("90901 trip 2"));
    // One marker cannot be made, and then the other set is not known to be on the disk, so the note stays for it.
    int markers = 0;
    const std::string folder = settings.ReceiveFolder().Native();
    SetDiskGuard([&](DiskStep step, const std::string& path) {
        if (step == DiskStep::Create && path.ends_with(".Q") && ++markers == 1) {
            return Status::Error(ENOSPC);
        }
        return markers > 0 && step == DiskStep::Sync && path == folder ? Status::Error(EIO) : Status();
    });
    EXPECT_FALSE(inbox.BuildReceiveList(ListKind::Waiting).sound);
    SetDiskGuard({});
    EXPECT_TRUE(Exists(first));
    EXPECT_TRUE(Exists(second));
    EXPECT_THAT(Received(), SizeIs(1));

    EXPECT_THAT(Rows(ListKind::Waiting), IsEmpty());
    EXPECT_THAT(Received(), SizeIs(2));
    EXPECT_THAT(ListFiles(settings.FetchedFolder()), IsEmpty());
}

TEST_F(InboxTest, AMailThatAKilledRunTookInIsNotTakenInAgain) {
    for (int step = 0;; ++step) {
        const Path mail = Fetched(PlainMail("trip"));
        bool struck = false;
        {
            // A step that fails once stands in for a kill there: what follows it is left undone.
            const kit::FailingDisk disk({.after = step, .onlyOnce = true, .within = "/B"});
            inbox.ReceiveByHand(mail, Redirection{"全校"});
            struck = disk.Struck();
        }
        if (Exists(mail)) {
            EXPECT_TRUE(inbox.ReceiveByHand(mail, Redirection{"全校"})) << step;
        }
        inbox.BuildReceiveList(ListKind::Waiting);
        EXPECT_THAT(Received(), SizeIs(1)) << step;
        EXPECT_THAT(ListFiles(settings.ReceiveFolder(), "*.HDR"), SizeIs(1)) << step;
        EXPECT_THAT(ListFiles(settings.FetchedFolder()), IsEmpty()) << step;
        for (const SpoolSet& set : Received()) {
            ASSERT_TRUE(set.Remove());
        }
        complaints.clear();
        if (!struck) {
            EXPECT_GT(step, 10);
            break;
        }
    }
}

TEST_F(InboxTest, SetsThatAKilledRunLeftUnfinishedAreRemoved) {
    const SpoolSet claimed(settings.ReceiveFolder(), 9'000'001);
    const SpoolSet half(settings.ReceiveFolder(), 9'000'002);
    const SpoolSet whole(settings.ReceiveFolder(), 9'000'003);
    const SpoolSet named(settings.ReceiveFolder(), 9'000'004);
    school.Put(claimed.Header(), Sjis());
    school.Put(half.Note(), Sjis("note"));
    school.Put(half.Header(), Sjis("HEAD"));
    school.Put(whole.Note(), Sjis("note"));
    ASSERT_TRUE(whole.Complete("HEAD"));
    // A waiting mail's own half set is left for it to settle.
    school.Put(named.Header(), Sjis());
    const Path waiting = Fetched(PlainMail("trip"));
    school.Put(waiting.WithExtension(".SET"), named.Base().Name());
    // A batch's note keeps the half set of its mail that waits, and goes only once its mails have all gone.
    const SpoolSet batched(settings.ReceiveFolder(), 9'000'005);
    school.Put(batched.Header(), Sjis());
    const Path other = Fetched(PlainMail("trip 2"));
    const Path kept = settings.FetchedFolder() / "B9000006.SET";
    const Path gone = settings.FetchedFolder() / "B9000008.SET";
    school.Put(kept, other.Name() + " " + batched.Base().Name() + "\r\nB9999999.NML B9000007\r\n");
    school.Put(gone, Sjis("B9999998.NML B9000009\r\n"));
    inbox.BuildReceiveList(ListKind::Waiting);
    EXPECT_THAT(ListFiles(settings.ReceiveFolder(), "*.HDR"), SizeIs(3));
    EXPECT_TRUE(Exists(named.Header()));
    EXPECT_TRUE(Exists(batched.Header()));
    EXPECT_TRUE(Exists(kept));
    EXPECT_FALSE(Exists(gone));
    ASSERT_THAT(Received(), SizeIs(1));
    EXPECT_EQ(Received()[0].Base(), whole.Base());
}

// The numbers count up from the clock's, and a mail that a killed intake's note names may have gone: a new mail must
// not take its name, or the note would say that it had been taken in.
TEST_F(InboxTest, NoNewMailTakesTheNameOfOneThatANoteNames) {
    const auto next = static_cast<int>(SystemClock().Now() % 10'000'000) + 1;
    Sjis lines;
    std::set<Path> named;
    for (int i = 0; i < 5; ++i) {
        const Path mail = settings.FetchedFolder() / Format("B%07d.NML", next + i);
        named.insert(mail);
        lines += mail.Name() + " " + Format("B%07d", 9'000'000 + i) + "\r\n";
    }
    school.Put(settings.FetchedFolder() / "B9999999.SET", lines);
    EXPECT_FALSE(named.contains(SpoolNumbers(transfer).NewSpoolName()));
}

}  // namespace
}  // namespace kuralim::gateway
