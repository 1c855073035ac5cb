#include "gateway/core/settings/schedule.h"

#include "base/format.h"
#include "gateway/core/settings/mail_account.h"

namespace kuralim::gateway {
namespace {

constexpr char kSection[] = "Postman";

// InternetAccessMode
constexpr int kNoAccess = 0;
constexpr int kAccessAtTimes = 1;
constexpr int kConstantAccess = 2;

}  // namespace

TransferSchedule TransferSchedule::Read(const IniText& system) {
    // Read each key as the server's scheduler and the gateway do, so that the window shows what is in force and
    // saving it unchanged changes nothing.
    TransferSchedule schedule{.interval = system.Get(kSection, "Schedule"), .logLevel = TransferLogLevel(system)};
    const int access = system.GetInt(kSection, "InternetAccessMode");
    schedule.transfers = access == kAccessAtTimes || access == kConstantAccess;
    if (schedule.transfers && system.GetInt(kSection, "MailCheckMode") == 0) {
        schedule.timing = access == kAccessAtTimes ? Timing::Weekly : Timing::EveryFewMinutes;
    }
    for (std::size_t days = 0; days < schedule.times.size(); ++days) {
        schedule.times[days] = system.Get(kSection, Format("Schedule%d", days));
    }
    return schedule;
}

void TransferSchedule::Write(IniText& system, const TransferSchedule& shown) const {
    const int access = !transfers ? kNoAccess : timing == Timing::EveryFewMinutes ? kConstantAccess : kAccessAtTimes;
    system.SetInt(kSection, "InternetAccessMode", access);
    system.SetInt(kSection, "MailCheckMode", timing == Timing::OnlyByHand);
    const auto put = [&](const Sjis& key, const Sjis& value, const Sjis& before) {
        if (!value.empty() || value != before) {
            system.Set(kSection, key, value);
        }
    };
    for (std::size_t days = 0; days < times.size(); ++days) {
        put(Format("Schedule%d", days), times[days], shown.times[days]);
    }
    put("Schedule", interval, shown.interval);
    system.SetInt("Internet", "LogFile", logLevel);
}

}  // namespace kuralim::gateway
