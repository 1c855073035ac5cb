#include <gtest/gtest.h>

#include "client/boards/addresses/mail_address.h"
#include "client/boards/board/posting.h"
#include "client/boards/mail/destination.h"
#include "client/shell/transfer/note_upload.h"
#include "kit/places.h"

namespace kuralim::client {
namespace {

TEST(Replies, GoBackTheWayThePostCame) {
    const CTagRecord inside{{"MSGI", "m1"}, {"FRMI", "240001"}, {"ENV", "1"}};
    const CTagRecord outside{{"MSGI", "m1"}, {"FRMX", "f@a"}, {"RPYX", "r@a"}, {"ENV", "2"}};
    EXPECT_EQ(ReplyPostRecord(inside, "t"), "HEADIRPY002m1TITL001t++++");
    EXPECT_EQ(ReplyPostRecord(outside, "t"), "HEADTOXI003r@aENV 0012IRPY002m1TITL001t++++");
    EXPECT_EQ(ReplyTo(inside, {}).HeaderRecord("t"), "HEADTITL001tTOI 006240001IRPY002m1++++");
    EXPECT_EQ(ReplyTo(outside, "f@a").HeaderRecord("t"), "HEADTITL001tMAIL001tTOXI003f@aENV 0012IRPY002m1++++");
}

TEST(Uploads, TakeTheirPaceFromTheWholeFile) {
    using namespace std::chrono_literals;
    struct Case {
        std::size_t size;
        bool hasPrefix;
        std::size_t sent;
        std::chrono::milliseconds tick;
        std::chrono::milliseconds story;
    };
    const kit::ScratchFolder folder;
    for (const Case& each : std::vector<Case>{
             {102399, false, 102399, 300ms, 2700ms},
             {102400, false, 102400, 100ms, 2500ms},
             {102400, true, 102144, 100ms, 2500ms},
         }) {
        Bytes file(each.size, 'x');
        std::ranges::copy(Sjis("NOTE").View(), file.begin() + (each.hasPrefix ? 256 : 0));
        const auto note = ReadNoteToSend(nullptr, folder.Put("NOTED00.NTD", file));
        ASSERT_TRUE(note);
        EXPECT_EQ(note->data.size(), each.sent);
        const auto scenes = UploadStory::Delivery("walker", "board", note->IsLarge());
        EXPECT_EQ(scenes.front().length, each.tick) << each.size;
        std::chrono::milliseconds story{};
        for (const UploadStory::Scene& scene : scenes) {
            story += scene.length;
        }
        EXPECT_EQ(story, each.story) << each.size;
        EXPECT_EQ(scenes.back().walker, QString()) << "the note is on the board";
    }
}

TEST(TypedAddresses, AreMendedOrRefused) {
    for (const auto& [typed, text, isValid] : std::vector<std::tuple<Sjis, Sjis, bool>>{
             {"ｔａｒｏ＠ a，example。", "taro@a.example", true},
             {"たろう@a.example.", "たろう@a.example.", false},
             {"taro@.", "taro@", false},
             {"@taro", "@taro", false},
         }) {
        EXPECT_EQ(CleanMailAddress(typed).text, text);
        EXPECT_EQ(CleanMailAddress(typed).isValid, isValid) << typed;
    }
}

TEST(PickedAddresses, NameTheSchoolAndTheSeat) {
    const auto shown = [](const Sjis& name) {
        return DisplayedAddress({{"NAME", name}, {"PREF", "外国"}, {"CTRY", "タイ"}, {"MAIL", "a@b"}});
    };
    EXPECT_EQ(shown("北小学校分校"), "タイ 北小<a@b> ");
    EXPECT_EQ(shown("大学前高等学校"), "タイ 大学前高<a@b> ");
    EXPECT_EQ(shown("西大学"), "タイ 西大<a@b> ");
    EXPECT_EQ(SeatPrefix("３年2組15番 林さん"), "３年2組15番 ");
    EXPECT_EQ(SeatPrefix("3年0組15番"), "");
    EXPECT_EQ(SeatPrefix("15番 3年2組"), "");
}

TEST(AddressCommands, SendEmptyValuesOnlyToChangeThem) {
    const AddressEntry entry{{"SECT", "Member 2"}, {"NAME", "n"}, {"MAIL", "a@b"}, {"ENV", "1"}, {"OWNI", "1"}};
    EXPECT_EQ(AddCommand(AddressBookKind::Everyone, entry).Text(),
              "174 InternetAddress_Add HEADNAME001nMAIL003a@bENV 0011++++");
    EXPECT_EQ(ChangeCommand(AddressBookKind::Own, entry).Text(),
              "852 JIBUN_REPLACE HEADSECT008Member 2NAME001nKANA000MAIL003a@bATTR000PREF000CITY000CTRY000MEMO000"
              "ENV 0011++++");
    EXPECT_EQ(CommentCommand(entry, {}).Text(), "178 Add_comment HEADSECT008Member 2++++");
}

TEST(AddressCommands, DescribeTheAuthorOfANote) {
    EXPECT_EQ(AddAuthorCommand({{"FRMX", "k<a@b>"},
                                {"ENV", "1"},
                                {"SCLN", "大学附属中学校"},
                                {"SCLP", "その他"},
                                {"FRMB", "10507"},
                                {"FRMN", "林"}})
                  .Text(),
              "851 JIBUN_ADD HEADMAIL003a@bNAME014大学附属中学校ATTR0014CITY000MEMO0121年5組7番 林ENV 0011++++");
    EXPECT_EQ(AddAuthorCommand({{"FRMX", "a@b"}, {"ENV", "2"}}).Text(),
              "851 JIBUN_ADD HEADMAIL003a@bNAME003a@bATTR0010ENV 0012++++");
    EXPECT_EQ(AddAuthorCommand({{"FRMX", "\"Ito, Ken\" <k@b>"}, {"ENV", "2"}}).Text(),
              "851 JIBUN_ADD HEADMAIL003k@bNAME011\"Ito, Ken\" ATTR0010ENV 0012++++");
}

}  // namespace
}  // namespace kuralim::client
