#include "gateway/settings/schedule.h"

#include "base/format.h"

namespace kuralim::gateway {
namespace {

constexpr char kSection[] = "Postman";

// InternetAccessMode
constexpr char kNoAccess = '0';
constexpr char kAccessAtTimes = '1';
constexpr char kConstantAccess = '2';

}  // namespace

TransferSchedule TransferSchedule::Read(const IniText& system) {
    TransferSchedule schedule{.interval = system.Get(kSection, "Schedule"),
                              .logLevel = system.GetInt("Internet", "LogFile", 1)};
    const char access = system.Get(kSection, "InternetAccessMode")[0];
    schedule.transfers = access == kAccessAtTimes || access == kConstantAccess;
    if (schedule.transfers && system.Get(kSection, "MailCheckMode", "1").Left(1).ToInt() == 0) {
        schedule.timing = access == kAccessAtTimes ? Timing::Weekly : Timing::EveryFewMinutes;
    }
    for (std::size_t days = 0; days < schedule.times.size(); ++days) {
        schedule.times[days] = system.Get(kSection, Format("Schedule%d", days));
    }
    return schedule;
}

void TransferSchedule::Write(IniText& system) const {
    const char access = !transfers ? kNoAccess : timing == Timing::EveryFewMinutes ? kConstantAccess : kAccessAtTimes;
    system.Set(kSection, "InternetAccessMode", Sjis::Repeat(access, 1));
    system.SetInt(kSection, "MailCheckMode", timing == Timing::OnlyByHand);
    for (std::size_t days = 0; days < times.size(); ++days) {
        system.Set(kSection, Format("Schedule%d", days), times[days]);
    }
    system.Set(kSection, "Schedule", interval);
    system.SetInt("Internet", "LogFile", logLevel);
}

}  // namespace kuralim::gateway
