#include "formats/frame.h"

#include <gtest/gtest.h>

namespace kuralim {
namespace {

class Frames : public testing::Test {
protected:
    Listener listener = *Listener::Listen(0, Listener::Reach::Loopback);
    FrameChannel client{*Socket::Connect("127.0.0.1", listener.Port())};
    FrameChannel server{*listener.Accept(), FrameChannel::Side::Server};
};

TEST_F(Frames, OnlyTheServerIgnoresTheTopBitsOfALength) {
    const Bytes frame = {0xc0, 0x02, 'h', 'i'};
    ASSERT_TRUE(client.Link().Send(frame));
    ASSERT_TRUE(server.Link().Send(frame));
    EXPECT_EQ(*server.ReceiveText(), "hi");
    EXPECT_EQ(client.Receive().Error().Code(), EMSGSIZE);
}

TEST_F(Frames, FileContentsNeverLookLikeTheEndOfData) {
    ASSERT_TRUE(client.QueueData(AsBytes("data+++"), 4));
    ASSERT_TRUE(client.SendEndOfData());
    std::string received;
    for (ByteView frame = *server.Receive(); !IsEndOfData(frame); frame = *server.Receive()) {
        received += AsChars(frame);
    }
    EXPECT_EQ(received, "data+++");
}

TEST_F(Frames, AFrameCutByAHangUpIsAFailure) {
    ASSERT_TRUE(client.Link().Send(Bytes{0, 5, 'h', 'i'}));
    client.Link().Close();
    EXPECT_EQ(server.Receive().Error().Code(), ECONNRESET);
}

}  // namespace
}  // namespace kuralim
