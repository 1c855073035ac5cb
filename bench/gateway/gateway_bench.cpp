#include <algorithm>
#include <limits>

#include "base/files.h"
#include "base/process.h"
#include "formats/spool_set.h"
#include "formats/tagged_record.h"
#include "gateway/core/spool/fetching.h"
#include "gateway/core/spool/inbox.h"
#include "gateway/core/spool/outbox.h"
#include "kit/figures.h"
#include "kit/mail_provider.h"
#include "kit/note_builder.h"
#include "kit/school.h"

using namespace kuralim;

namespace {

constexpr std::size_t kSmallMails = 200;
constexpr std::size_t kPictureSize = 10'000'000;

class SilentWatcher : public gateway::Watcher {
    void Complain(const Sjis&, const Sjis& text) override { bench::Require(false, text.Utf8()); }
    void ShowProgress(const Sjis&) override {}
};

std::string MailOfSize(std::size_t size, const std::string& subject = "test") {
    std::string mail = "Subject: " + subject + "\r\n\r\n";
    while (mail.size() < size) {
        mail.append(72, 'x').append("\r\n");
    }
    return mail;
}

/// Mail to a teacher, which the rules let pass.
void FillMailbox(kit::MailProvider& provider) {
    for (std::size_t i = 0; i < kSmallMails; ++i) {
        provider.Deliver("From: a@example.org\r\nTo: midori@school.example\r\nMessage-ID: <" + std::to_string(i) +
                         "@example.org>\r\n" + MailOfSize(2000, "90901 test"));
    }
}

/// The exchange that the server's schedule starts, as a program, against a fetch that syncs each mail on its own. The
/// best of three rounds each, since the disk's syncs take as long as the rest of the machine lets them.
void Fetching() {
    constexpr int kRounds = 3;
    double baseline = std::numeric_limits<double>::max();
    double time = baseline;
    for (int round = 0; round < kRounds; ++round) {
        const kit::School school;
        kit::MailProvider provider;
        provider.Configure(school.System());
        FillMailbox(provider);
        const kit::ScratchFolder baselineFolder;
        baseline =
            std::min(baseline, std::stod(kit::RunMailTool({"fetch", std::to_string(provider.Pop3Port()), provider.kUser,
                                                           provider.kPassword, baselineFolder.Root().Native()})));
        FillMailbox(provider);
        time = std::min(time, bench::Milliseconds([&] {
                            Process exchange = *Process::Start(
                                kit::BuiltProgram("POSTMAN"), {"--exchange"},
                                {.environment = school.Environment(), .output = school.Root() / "told.txt"});
                            bench::Require(exchange.Wait() == EXIT_SUCCESS, "the exchange");
                        }));
        bench::Require(
            SpoolSet::List(school.SpoolPath() / "RECEIVE").size() == kSmallMails && provider.MailboxCount() == 0,
            "taking in every mail");
    }
    bench::ReportAgainst("POSTMAN --exchange takes 200 mails from Dovecot into the spool", time, 2, "Python's poplib",
                         baseline, "ms");
}

/// A pupil's note with a large picture goes out as text and attachment, and comes back in as a note.
void LargeAttachment() {
    const kit::School school;
    kit::MailProvider provider;
    provider.Configure(school.System());
    school.SetSystem("Postman", "RcvSelectB", "1");
    school.SetSystem("Postman", "EtcExtList", "PNG");
    const gateway::GatewaySettings settings = gateway::LoadSettings(school.Programs());
    const gateway::TransferLog log;
    SilentWatcher watcher;
    const gateway::Transfer transfer{settings, log, watcher, SystemClock(), "90901"};

    Bytes picture(kPictureSize);
    std::generate(picture.begin(), picture.end(), [value = 0U]() mutable { return (value = value * 69069 + 1) >> 24; });
    std::copy_n("\x89PNG\r\n\x1a\n", 8, picture.begin());
    const SpoolSet set(settings.SendFolder(), 1);
    school.Put(set.Note(), kit::NoteBuilder().Text("写真です\n").Picture(picture).Encode());
    const TaggedRecord record{{"INET", "1"},
                              {"ENV", "2"},
                              {"FRMB", "30101"},
                              {"FRMN", "山田 花子"},
                              {"MAIL", "写真"},
                              {"DATE", "20260405090700"},
                              {"TOXI", "a@example.org"}};
    bench::Require(set.Complete(*record.Build()).Ok(), "queueing the note");

    gateway::Outbox outbox(transfer);
    const double sending =
        bench::Milliseconds([&] { outbox.SendByHand(outbox.BuildSendList(gateway::ListKind::Waiting).rows); });
    bench::Require(provider.Accepted().size() == 1, "sending the note");
    provider.Deliver(ReadText(provider.Accepted().front())->Raw());
    const double receiving = bench::Milliseconds([&] {
        gateway::FetchMail(transfer);
        gateway::Inbox(transfer).BuildReceiveList(gateway::ListKind::Waiting);
    });
    const std::vector<SpoolSet> received = SpoolSet::List(settings.ReceiveFolder());
    bench::Require(received.size() == 1 && Inspect(received[0].Note())->size > kPictureSize, "receiving the note");
    constexpr double kLongestRoad = 2000;
    bench::Report("Send a note with a 10 MB picture to SMTP", sending, kLongestRoad, "ms");
    bench::Report("Fetch it back from POP3 and make it a note", receiving, kLongestRoad, "ms");
}

}  // namespace

int main() {
    Fetching();
    LargeAttachment();
}
