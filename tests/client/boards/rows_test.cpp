#include <gmock/gmock.h>

#include "client/boards/addresses/address_rows.h"
#include "client/boards/board/post_list.h"
#include "client/boards/mail/mail_rows.h"

namespace kuralim::client {
namespace {

using testing::ElementsAre;

const Session kSession{.tel = "0300000001"};

std::vector<Sjis> Sorted(const std::vector<Row>& rows, const SortKeys& keys, const SortOrder& order, int column) {
    std::vector<Sjis> cells;
    for (const int index : SortRows(rows, keys, order)) {
        cells.push_back(rows[index].Cell(column));
    }
    return cells;
}

TEST(PostRows, NameTheSender) {
    struct Case {
        CTagRecord record;
        Sjis place;
        Sjis name;
    };
    const auto school = [](const Sjis& prefecture, const Sjis& name) {
        return CTagRecord{{"ENV", "1"},   {"SCLT", "0450000000"}, {"SCLP", prefecture},
                          {"SCLN", name}, {"FRMB", "20103"},      {"FRMN", "林　ケン"}};
    };
    for (const Case& each : std::vector<Case>{
             {{{"FRMB", "30101"}, {"FRMN", "青木　さくら"}}, "30101", "青木さくら"},
             {{{"ENV", "1"}, {"SCLT", "0300000001"}, {"SCLN", "みどり小学校"}, {"FRMB", "30101"}}, "30101", ""},
             {school("神奈川県", "サクラ中学校"), "神奈川 ｻｸﾗ中 20103", "林ｹﾝ"},
             {school("その他", "北短期大学"), "北短大 20103", "林ｹﾝ"},
             {{{"ENV", "2"}, {"FRMX", "トム<tom@a.example>"}}, "tom@a.example", "ﾄﾑ"},
             {{{"ENV", "2"}, {"FRMX", "tom@a.example"}}, "tom@a.example", ""},
         }) {
        const Row row = PostRows({{false, each.record}}, {}, kSession, false).front();
        EXPECT_EQ(row.Cell(2), each.place);
        EXPECT_EQ(row.Cell(3), each.name);
    }
    EXPECT_EQ(PostRows({{false, school("東京都", "東小学校")}}, {.isAnonymous = true}, kSession, false)[0].Cell(3),
              "? ? ?");
}

TEST(PostRows, RepliesStayBelowTheirPostInEveryOrder) {
    const auto post = [](const Sjis& title, const Sjis& id, const Sjis& answers, const Sjis& day, const Sjis& mark) {
        return Post{false,
                    {{"TITL", title}, {"MSGI", id}, {"IRPY", answers}, {"DATE", "202604" + day}, {"MARK", mark}}};
    };
    const std::vector<Row> rows = PostRows(
        {
            post("b", "10", "3", "01", "0"),  // Answers a later post, which answers it in turn.
            post("a", "1", "1", "02", "0"),   // Its id begins like the first one's.
            post("z", "3", "10", "03", "0"),
            post("y", "4", "1", "04", "1"),
            post("x", "5", "3", "05", "0"),
        },
        {}, kSession, false);
    EXPECT_THAT(Sorted(rows, PostSortKeys, {4, {4}}, 1), ElementsAre("a", "　y", "b", "　z", "　x"));
    EXPECT_THAT(Sorted(rows, PostSortKeys, {4}, 1), ElementsAre("b", "　z", "　x", "a", "　y"));
    EXPECT_THAT(Sorted(rows, PostSortKeys, {1, {1}}, 1), ElementsAre("b", "　z", "　x", "a", "　y"));
    EXPECT_THAT(Sorted(rows, PostSortKeys, {0, {0}}, 1), ElementsAre("a", "　y", "b", "　z", "　x"));
}

TEST(MailRows, ShowWhereMailCameFrom) {
    const std::vector<Row> rows = MailRows(
        {
            {{"TITL", "x"},
             {"MAIL", "aあいうえおかきくけこさしすせそたちつて"},
             {"ENV", "1"},
             {"SCLP", "北海道"},
             {"SCLN", "北小学校"},
             {"FRMB", "10101"},
             {"FRMN", "トム"},
             {"DATE", "20260408093000"}},
            {{"TITL", "y"},
             {"ENV", "2"},
             {"FRMX", "Tom<t@a.example>"},
             {"SDTE", "20270301"},
             {"DATE", "20260408093000"}},
        },
        MailFolder::Received);
    EXPECT_THAT(rows[0].cells,
                ElementsAre("aあいうえおかきくけこさしすせそたちつ", "北海道 北小学校 10101", "ﾄﾑ", "26.04.08 09:30"));
    EXPECT_THAT(rows[1].cells, ElementsAre("y", "t@a.example", "Tom", "27.03.01"));
}

TEST(MailRows, ShowWhatBecameOfSentMail) {
    const std::vector<Row> rows = MailRows(
        {
            {{"SDTE", "20250101"}, {"DATE", "20240101"}, {"FILE", "X0000000"}},
            {{"DATE", "20260408"}, {"READ", "20260409120000"}},
            {{"DATE", "20260407"}, {"ENV", "2"}},
        },
        MailFolder::Sent);
    const SortKeys keys = MailSortKeys(MailFolder::Sent);
    EXPECT_THAT(Sorted(rows, keys, {3}, 3), ElementsAre(" 26.04.07 ", " 26.04.08 ", "(25.01.01)"));
    EXPECT_THAT(Sorted(rows, keys, {3}, 4), ElementsAre("－－－", "26.04.09", "　×　"));
}

TEST(AddressRows, SortByPlaceAndByReading) {
    const std::vector<Row> rows = AddressRows(
        {
            {{"NAME", "海外"}, {"PREF", "外国"}, {"CTRY", "オーストラリア"}},
            {{"NAME", "自校"}, {"KANA", "みどり"}, {"PREF", "東京都"}, {"TELL", "300000001"}},
            {{"NAME", "北"}, {"KANA", "きた"}, {"PREF", "北海道"}, {"CITY", "ニセコ町"}, {"TELL", "9999999999"}},
        },
        AddressView::Everyone);
    EXPECT_THAT(Sorted(rows, AddressSortKeys({}), {1}, 1), ElementsAre("北海道 ﾆｾｺ町", "東京都 ", "オース "));
    EXPECT_THAT(Sorted(rows, AddressSortKeys(kSession.tel), {1}, 0), ElementsAre("自校", "北", "海外"));
    EXPECT_THAT(Sorted(rows, AddressSortKeys({}), {0}, 0), ElementsAre("北", "自校", "海外"));
}

}  // namespace
}  // namespace kuralim::client
