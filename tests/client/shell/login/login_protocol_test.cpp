#include "client/shell/login/login_protocol.h"

#include <gtest/gtest.h>

#include <thread>

#include "base/socket.h"
#include "client/shell/login/login_sequence.h"
#include "kit/places.h"
#include "kit/qt/dialog_driver.h"

namespace kuralim::client {
namespace {

/// Answers each command, known by its number, with fixed frames, and any other with a refusal.
class CannedServer {
public:
    explicit CannedServer(std::map<int, std::vector<Sjis>> answers)
        : m_thread([this, answers = std::move(answers)] { Serve(answers); }) {}

    int Port() const { return m_listener.Port(); }

private:
    void Serve(std::map<int, std::vector<Sjis>> answers) {
        FrameChannel channel(*m_listener.Accept());
        while (const Result<Sjis> command = channel.ReceiveText()) {
            const auto answer = answers.try_emplace(command->ToInt(), std::vector<Sjis>{"009 LOGIN_PLEASE\r\n"}).first;
            for (const Sjis& frame : answer->second) {
                channel.Send(frame).Ignore();
            }
        }
    }

    Listener m_listener = *Listener::Listen(0, Listener::Reach::Loopback);
    std::jthread m_thread;
};

constexpr char kNameInUse[] = "009 USER_LOGINED 30102 000012 0 \"山田 花子\" 0312345678 \"みどり小学校\"  30100\r\n";

TEST(LoginProtocol, ReadsTheFieldsOfAReply) {
    const auto teacher = ParseLoginReply("030 OK 90901 800001 1 \"表 先生\" 0312345678 \"みどり 小学校\" 20000\r\n");
    ASSERT_TRUE(teacher);
    EXPECT_EQ(std::tuple(teacher->grade, teacher->classNumber, teacher->seat), std::tuple(9, 9, 1));
    EXPECT_TRUE(teacher->isTeacher);
    EXPECT_EQ(teacher->schoolName, "みどり 小学校");
    EXPECT_EQ(teacher->displayClass, "200");
    EXPECT_EQ(IdentityQuestion(*teacher), "あなたは\n１番\n表 先生ですね？");

    EXPECT_EQ(ParseLoginReply(kNameInUse)->displayClass, "000");
    EXPECT_FALSE(ParseLoginReply("030 OK 30102 ../../x 0"));
    EXPECT_FALSE(ParseLoginReply("030 OK"));
}

TEST(LoginProtocol, TakesOnlyServersOfItsOwnVersion) {
    const std::pair<Sjis, ServerVersion> cases[] = {
        {"6.5r46\n", ServerVersion::Fits}, {"6.9\n", ServerVersion::Fits},   {"6.4r9\n", ServerVersion::TooOld},
        {"5.9\n", ServerVersion::TooOld},  {"7.0\n", ServerVersion::TooNew},
    };
    for (const auto& [version, expected] : cases) {
        const CannedServer server({{3, {"030 OK\r\n", version, "+++"}}});
        ServerLink link;
        link.NetConnect("127.0.0.1", server.Port());
        EXPECT_EQ(CheckServerVersion(link), expected) << version;
    }
}

class LoginOnCannedServer : public testing::Test {
protected:
    LoginResult Run(const Sjis& loginReply) {
        const CannedServer server({{3, {"030 OK\r\n", "6.5\n", "+++"}}, {10, {loginReply}}});
        ClientState state;
        state.settings.serverAddress = "127.0.0.1";
        state.settings.port = server.Port();
        state.settings.networkPath = state.settings.noteDataPath = pc.home.Root();
        state.settings.noteDiskUse = false;
        return LoginSequence(nullptr, state, 30102, false).Run();
    }

    const kit::TestPc pc;
    kit::DialogDriver dialogs;
};

TEST_F(LoginOnCannedServer, ANameInUseElsewhereIsRefused) {
    dialogs.Answer("確認(かくにん)", "山田 花子さん", "はい").Answer("ヒント", "あなたの名前をかりて", "はい");
    EXPECT_EQ(Run(kNameInUse), LoginResult::Stopped);
}

TEST_F(LoginOnCannedServer, ARefusalToTellThePasswordLetsNobodyIn) {
    dialogs.Answer("確認(かくにん)", "はい");
    EXPECT_EQ(Run("030 OK 30102 000012 0 \"山田\" 0312345678 \"みどり小学校\" 30100\r\n"), LoginResult::Declined);
}

}  // namespace
}  // namespace kuralim::client
