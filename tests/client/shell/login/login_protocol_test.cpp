#include "client/shell/login/login_protocol.h"

#include <gtest/gtest.h>

#include "client/shell/login/login_sequence.h"
#include "kit/places.h"
#include "kit/qt/dialog_driver.h"
#include "kit/qt/widgets.h"
#include "kit/scripted_server.h"
#include "pictures/qt_text.h"

namespace kuralim::client {
namespace {

constexpr char kNameInUse[] = "009 USER_LOGINED 30102 000012 0 \"山田 花子\" 0312345678 \"みどり小学校\"  30100\r\n";

std::optional<Session> Parse(const Sjis& reply) {
    return ParseLoginReply(ServerReply(reply));
}

TEST(LoginProtocol, ReadsTheFieldsOfAReply) {
    const auto teacher = Parse("030 OK 90901 800001 1 \"表 先生\" 0312345678 \"みどり 小学校\" 20000\r\n");
    ASSERT_TRUE(teacher);
    EXPECT_EQ(std::tuple(teacher->grade, teacher->classNumber, teacher->seat), std::tuple(9, 9, 1));
    EXPECT_TRUE(teacher->isTeacher);
    EXPECT_EQ(teacher->schoolName, "みどり 小学校");
    EXPECT_EQ(teacher->displayClass, "200");
    EXPECT_EQ(IdentityQuestion(*teacher), "あなたは\n１番\n表 先生ですね？");

    EXPECT_EQ(Parse(kNameInUse)->displayClass, "000");
    EXPECT_FALSE(Parse("030 OK 30102 ../../x 0"));
    EXPECT_FALSE(Parse("030 OK"));
}

TEST(LoginProtocol, TakesOnlyServersOfItsOwnVersion) {
    const std::pair<Sjis, ServerVersion> cases[] = {
        {"6.5r46\n", ServerVersion::Fits}, {"6.9\n", ServerVersion::Fits},   {"6.4r9\n", ServerVersion::TooOld},
        {"5.9\n", ServerVersion::TooOld},  {"7.0\n", ServerVersion::TooNew},
    };
    for (const auto& [version, expected] : cases) {
        const kit::ScriptedServer server({{"030 OK\r\n", version, "+++"}});
        ServerLink link;
        link.NetConnect("127.0.0.1", server.Port());
        EXPECT_EQ(CheckServerVersion(link), expected) << version;
    }
}

TEST(LoginProtocol, HearsOnlyWhetherThereIsAPassword) {
    const std::pair<Sjis, std::optional<bool>> cases[] = {
        {"030 OK\r\n", true},
        {"008 NO_PASS\r\n", false},
        {"095 LOGIN_PLEASE\r\n", std::nullopt},
        {"30 OK\r\n", std::nullopt},
    };
    kit::ScriptedServer::Answers answers;
    for (const auto& [reply, hasPassword] : cases) {
        answers.push_back({reply});
    }
    const kit::ScriptedServer server(answers);
    ServerLink link;
    link.NetConnect("127.0.0.1", server.Port());
    for (const auto& [reply, hasPassword] : cases) {
        EXPECT_EQ(HasPassword(link), hasPassword) << reply;
    }
}

// The client reads only the number and the word of the answer to a proof; a refusal of its own number is wrong.
TEST(LoginProtocol, TellsWhatTheAnswerToAProofMeans) {
    const std::pair<Sjis, Proof> cases[] = {
        {"030 OK 30102 000012 0 \"山田\" 0312345678 \"みどり小学校\" 30100\r\n", Proof::Accepted},
        {"021 WRONG_PASSWORD\r\n", Proof::Wrong},
        {"021 TOO_MANY_PROOFS\r\n", Proof::Busy},
        {kNameInUse, Proof::NameInUse},
        {"901 Not Available Disk\r\n", Proof::Unavailable},
        {"020 PASSWORD_UNSET\r\n", Proof::PasswordUnset},
        {"017 PASSWORD_UNSET\r\n", Proof::Failed},
        {"022 CHALLENGE_PLEASE\r\n", Proof::Failed},
    };
    kit::ScriptedServer::Answers answers;
    for (const auto& [reply, proof] : cases) {
        answers.push_back({reply});
    }
    const kit::ScriptedServer server(answers);
    ServerLink link;
    link.NetConnect("127.0.0.1", server.Port());
    for (const auto& [reply, proof] : cases) {
        Sjis challenge = Sjis::Repeat('a', 64);
        EXPECT_EQ(ProvePassword(link, "abc", challenge), proof) << reply;
        EXPECT_TRUE(challenge.empty()) << "a challenge serves one proof";
    }
}

class LoginOnCannedServer : public testing::Test {
protected:
    LoginResult Run(const Sjis& loginReply, kit::ScriptedServer::Answers more = {}, int level = 1) {
        kit::ScriptedServer::Answers answers = {{"030 OK\r\n", "6.5\n", "+++"}, {loginReply}};
        answers.insert(answers.end(), more.begin(), more.end());
        answers.resize(answers.size() + 8, {"009 LOGIN_PLEASE\r\n"});
        const kit::ScriptedServer server(answers);
        ClientState state;
        state.settings.system.school = level;
        state.settings.config.serverAddress = "127.0.0.1";
        state.settings.config.port = server.Port();
        state.settings.config.networkPath = state.settings.config.noteDataPath = pc.home.Root();
        state.settings.login.noteDiskUse = false;
        return LoginSequence(nullptr, state, 30102, false).Run();
    }

    const kit::TestPc pc;
    kit::DialogDriver dialogs;
};

TEST_F(LoginOnCannedServer, ANameInUseElsewhereIsRefused) {
    dialogs.Answer("確認(かくにん)", "山田 花子さん", "はい").Answer("ヒント", "あなたの名前をかりて", "はい");
    EXPECT_EQ(Run(kNameInUse), LoginResult::Stopped);
}

// The server's PC gives a teacher the first password; elsewhere the teacher is told so and gets no session.
TEST_F(LoginOnCannedServer, ATeacherWithoutAPasswordIsSentToTheServersPc) {
    dialogs.Answer("ヒント", "サーバのコンピュータの「名簿管理」で、\n先にパスワードを", "はい");
    EXPECT_EQ(Run("017 PASSWORD_UNSET\r\n"), LoginResult::Stopped);
}

// Under a flood of guessers the server answers some proofs unchecked: the password may well be right.
TEST_F(LoginOnCannedServer, AProofThatWasNotCheckedIsNotAWrongPassword) {
    const Sjis asks = "019 PASSWORD_PLEASE 30102 000012 0 \"山田 花子\" 0312345678 \"みどり小学校\" 30100 " +
                      Sjis::Repeat('a', 64) + "\r\n";
    const kit::ScriptedServer::Answers dialog = {{"030 OK 100\r\n"}, {"030 OK\r\n", "+++"}};
    for (const auto& [level, caption, told] :
         {std::tuple(1, "確認(かくにん)", "しばらくまってから"), std::tuple(2, "確認", "しばらく待ってから")}) {
        dialogs.Work(caption, [](QWidget& box) {
            kit::Enter(box, "パスワード", "abc");
            kit::Click(box, "はい");
        });
        dialogs.Work("ヒント", [told = told, level = level](QWidget& box) {
            const QString text = kit::VisibleText(box);
            EXPECT_TRUE(text.contains("今は、このコンピュータからはログインできません。")) << text.toStdString();
            EXPECT_TRUE(text.contains(told)) << text.toStdString();
            EXPECT_FALSE(text.contains("ちがいます")) << text.toStdString();
            kit::SaveScreenshot(box, QString("proofs-busy-level%1").arg(level));
            kit::Click(box, "はい");
        });
        dialogs.Answer(caption, "いいえ");
        kit::ScriptedServer::Answers more = dialog;
        more.push_back({"021 TOO_MANY_PROOFS\r\n"});
        more.insert(more.end(), dialog.begin(), dialog.end());
        EXPECT_EQ(Run(asks, more, level), LoginResult::Declined);
        EXPECT_TRUE(dialogs.IsDone());
    }
}

TEST_F(LoginOnCannedServer, ARefusalToTellThePasswordLetsNobodyIn) {
    dialogs.Answer("確認(かくにん)", "はい");
    EXPECT_EQ(Run("030 OK 30102 000012 0 \"山田\" 0312345678 \"みどり小学校\" 30100\r\n"), LoginResult::Declined);
}

}  // namespace
}  // namespace kuralim::client
