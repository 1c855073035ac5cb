#include <cerrno>

#include "kit/waiting.h"
#include "served_school.h"

namespace kuralim::server {
namespace {

using namespace testing;
using kit::ProtocolClient;

using Connections = ServedSchool;

bool IsClosedSoon(ProtocolClient& client) {
    const auto deadline = std::chrono::steady_clock::now() + kit::kPatience;
    return client.Channel().ReceiveBefore(deadline).Error().Code() == ECONNRESET;
}

TEST_F(Connections, OneThatHasNotLoggedInWithinThreeMinutesEnds) {
    school.SetPassword(kit::kClassmate, "abc");
    Start();
    ProtocolClient silent = school.ConnectFrom("127.0.0.2");
    silent.Settle();
    ProtocolClient named = school.ConnectFrom("127.0.0.3");
    EXPECT_THAT(named.Ask(Format("080 LOGIN %d PC03", school.Member(kit::kClassmate).userId)).Utf8(),
                StartsWith("089 PASSWORD_PLEASE"));
    ProtocolClient pupil = school.Login(kit::kPupil);
    clock.Advance(std::chrono::minutes(2));
    ProtocolClient later = school.ConnectFrom("127.0.0.4");
    later.Settle();

    clock.Advance(std::chrono::seconds(61));
    EXPECT_TRUE(IsClosedSoon(silent));
    EXPECT_TRUE(IsClosedSoon(named)) << "a member named but not proved";
    later.Settle();
    pupil.Settle();
}

}  // namespace
}  // namespace kuralim::server
