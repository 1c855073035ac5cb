#include "base/files.h"
#include "gateway/spool/fetching.h"
#include "kit/figures.h"
#include "kit/mail_provider.h"
#include "kit/school.h"

using namespace kuralim;

namespace {

constexpr std::size_t kSmallMails = 200;

class SilentWatcher : public gateway::Watcher {
    void Complain(const Sjis&, const Sjis& text) override { bench::Require(false, text.Utf8()); }
    void ShowProgress(const Sjis&) override {}
};

std::string MailOfSize(std::size_t size) {
    std::string mail = "Subject: test\r\n\r\n";
    while (mail.size() < size) {
        mail += std::string(72, 'x') + "\r\n";
    }
    return mail;
}

void FillMailbox(kit::MailProvider& provider) {
    for (std::size_t i = 0; i < kSmallMails; ++i) {
        provider.Deliver(MailOfSize(2000));
    }
    provider.Deliver(MailOfSize(10'000'000));
}

}  // namespace

int main() {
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
    bench::ReportAgainst("Fetch 200 mails and one of 10 MB from Dovecot", time, 2, "Python's poplib", baseline, "ms");
}
