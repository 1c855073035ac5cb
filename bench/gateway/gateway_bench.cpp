#include <algorithm>

#include "base/files.h"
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

std::string MailOfSize(std::size_t size) {
    std::string mail = "Subject: test\r\n\r\n";
    while (mail.size() < size) {
        mail.append(72, 'x').append("\r\n");
    }
    return mail;
}

void FillMailbox(kit::MailProvider& provider) {
    for (std::size_t i = 0; i < kSmallMails; ++i) {
        provider.Deliver(MailOfSize(2000));
    }
    provider.Deliver(MailOfSize(10'000'000));
}

void Fetching() {
    const kit::School school;
    kit::MailProvider provider;
    provider.Configure(school.System());

    FillMailbox(provider);
    const kit::ScratchFolder baselineFolder;
    const double baseline = std::stod(kit::RunMailTool({"fetch", std::to_string(provider.Pop3Port()), provider.kUser,
                                                        provider.kPassword, baselineFolder.Root().Native()}));
    FillMailbox(provider);
    const gateway::GatewaySettings settings = gateway::LoadSettings(school.Programs());
    const gateway::TransferLog log;
    SilentWatcher watcher;
    const double time = bench::Milliseconds([&] { gateway::FetchMail({settings, log, watcher, SystemClock()}); });
    bench::Require(ListFiles(settings.FetchedFolder()).size() == kSmallMails + 1, "fetching every mail");
    bench::ReportAgainst("Fetch 200 mails and one of 10 MB from Dovecot", time, 0.8, "Python's poplib", baseline, "ms");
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
