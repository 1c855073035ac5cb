#include <gmock/gmock.h>

#include "server/host.h"

namespace kuralim::server {
namespace {

using namespace testing;

TEST(Registration, EveryCommandOfTheTableHasExactlyOneHandler) {
    const Host host;
    const CommandTable& registered = host.commands();
    std::vector<int> twice;
    std::ranges::transform(registered.duplicates(), std::back_inserter(twice),
                           [](CommandCode code) { return int(code); });
    EXPECT_THAT(twice, IsEmpty());
    for (const CommandInfo& command : AllCommands()) {
        // The dispatcher itself answers a logout.
        EXPECT_EQ(registered.contains(command.code), command.code != CommandCode::Logout)
            << static_cast<int>(command.code);
    }
    EXPECT_EQ(registered.size(), AllCommands().size() - 1);
}

TEST(Registration, ANumberRegisteredTwiceIsTold) {
    CommandTable table;
    const Handler nothing = [](session&, const Command&) {};
    table.add(CommandCode::GetClass, nothing);
    table.add(CommandCode::SchoolGet, nothing);
    table.add(CommandCode::GetClass, nothing);
    EXPECT_THAT(table.duplicates(), ElementsAre(CommandCode::GetClass));
    EXPECT_EQ(table.size(), 2U);
    EXPECT_NE(table.find(1), nullptr);
    EXPECT_EQ(table.find(3), nullptr);
}

}  // namespace
}  // namespace kuralim::server
