#include <QLineEdit>

#include "client/boards/addresses/address_book_screen.h"
#include "client/boards/addresses/entry_dialog.h"
#include "client/shell/lists/row_list.h"
#include "screen_test.h"

namespace kuralim::client {
namespace {

using kit::Choose;
using kit::Click;
using kit::ClickItem;
using kit::Enter;
using testing::ElementsAre;

const AddressEntry kNorthSchool{{"NAME", "北小学校"}, {"KANA", "きた"},   {"MAIL", "kita@a.example"},
                                {"ATTR", "1"},        {"ENV", "1"},       {"PREF", "北海道"},
                                {"CTRY", "日本"},     {"CITY", "旭川市"}, {"JH1N", "雪"}};

class AddressScreen : public ScreenTest {
protected:
    AddressScreen() { school.Put(school.Programs() / "COUNTRY.TXT", "タイ\r\n日本\r\nその他の国\r\n"); }

    void Manage() {
        screen.emplace(nullptr, state, AddressBookKind::Everyone, CAddressBookDlg::Purpose::Manage).show();
    }

    void Decide(const QString& entry) {
        ClickItem(*screen, "送り先", entry);
        Click(*screen, "決めた");
    }

    std::optional<CAddressBookDlg> screen;
};

TEST_F(AddressScreen, OnlyItsOwnerAndTeachersEditAnEntryAndNobodyDeletesTheSchool) {
    LogIn(kit::kClassmate);
    ASSERT_TRUE(EditEntry(state.link, AddCommand(AddressBookKind::Everyone, kNorthSchool)));
    LogIn(kit::kPupil);
    Manage();
    dialogs.Answer("ヒント", "先生にしか書きかえることができません。", "はい");
    Decide("みどり小学校");
    dialogs.Answer(kConfirm, "｢北海道 旭川市 北小学校｣の情報は、\n加えた人と先生しか書きかえる", "はい");
    Decide("北小学校");
    Click(*screen, "消してしまう");
    dialogs.Answer(kConfirm, "加えた人と先生しか消せない", "はい");
    Decide("北小学校");

    LogIn(kit::kTeacher);
    Manage();
    dialogs.Work("送り先", [](QWidget& box) {
        EXPECT_FALSE(kit::Control<QLineEdit>(box, "メールアドレス").isEnabled());
        Enter(box, "メモ", "わたしたちのスクール");
        Click(box, "決めた");
    });
    dialogs.Answer(kConfirm, "の内容を書きかえました。", "はい");
    Decide("みどり小学校");
    Click(*screen, "消してしまう");
    dialogs.Answer(kConfirm, "自分たちの学校は消すことができません。", "はい");
    Decide("みどり小学校");
    dialogs.Answer(kConfirm, "kita@a.example\nを消してしまいます。", "はい");
    Decide("北小学校");
    EXPECT_THAT(kit::Control<RowList>(*screen, "送り先").Current()->cells,
                ElementsAre("みどり小学校", "東京都 みどり市", "わたしたちのｽｸｰﾙ"));
    EXPECT_EQ(kit::ItemTexts(*screen, "送り先").size(), 1);
}

TEST_F(AddressScreen, TheEntryDialogStopsAtEachFaultInTurn) {
    LogIn(kit::kPupil);
    Manage();
    Click(*screen, "自分のアドレス帳");
    EXPECT_THAT(kit::ItemTexts(*screen, "送り先"), ElementsAre("ありません"));
    dialogs.Work("送り先", [&](QWidget& box) {
        const auto refused = [&](const QString& caption, const QString& text) {
            dialogs.Answer(caption, text, "はい");
            Click(box, "決めた");
        };
        refused("ヒント", "送り先をいれてから");
        Enter(box, "送り先", "ソムチャイ");
        refused("ヒント", "送り先の読みがなをいれてから");
        Enter(box, "読みがな", "読み");
        refused(kConfirm, "英字・数字・ひらがなで書いてね。");
        Enter(box, "読みがな", "ソム");
        refused(kConfirm, "カタカナをひらがなに変えておきました。");
        refused("ヒント", "メールアドレスをいれてから");
        Enter(box, "メールアドレス", "som");
        refused(kConfirm, "メールアドレスが正しくありません。");
        Enter(box, "メールアドレス", "som＠a.example.");
        refused(kConfirm, "「送り先の種類１」");
        Choose(box, "送り先の種類1", "その他");
        refused(kConfirm, "「送り先の種類２」");
        Choose(box, "種類2", "外国のメール利用者");
        Choose(box, "国名", "タイ");
        dialogs.Answer(kConfirm, "送り先に｢ソムチャイ｣を加えました。", "はい");
        Click(box, "決めた");
    });
    Click(*screen, "送り先を加える");
    const AddressEntry entry = kit::Control<RowList>(*screen, "送り先").Current()->record;
    EXPECT_EQ(
        AddCommand(AddressBookKind::Own, entry).Text(),
        "851 JIBUN_ADD HEADNAME010ソムチャイKANA004そむMAIL013som@a.exampleATTR0010PREF004外国CTRY004タイENV 0013++++");
}

TEST_F(AddressScreen, AnItemThatTheServerDoesNotListSurvivesAChange) {
    LogIn(kit::kPupil);
    dialogs.Answer("送り先", "決めた");
    const auto entry =
        CAddressEntryDlg(nullptr, state, AddressBookKind::Everyone, EntryEditMode::Change, kNorthSchool).Ask();
    EXPECT_EQ(ChangeCommand(AddressBookKind::Everyone, *entry).Text(),
              ChangeCommand(AddressBookKind::Everyone, kNorthSchool).Text());
}

TEST_F(AddressScreen, ARecommendationNeedsACommentAndCanBeWithdrawn) {
    LogIn(kit::kPupil);
    Manage();
    auto& list = kit::Control<RowList>(*screen, "送り先");
    const auto toggle = [&] {
        kit::PressKey(list, Qt::Key_Space);
        EXPECT_TRUE(kit::ProcessEventsUntil([&] { return dialogs.IsDone(); }));
        return *list.At(0).checked;
    };
    const auto expectChecked = [&] { EXPECT_TRUE(*list.At(0).checked) << "while the dialog is open"; };
    dialogs.Work("｢おすすめ｣に加えよう", [&](QWidget& box) {
        expectChecked();
        Click(box, "やめる");
    });
    EXPECT_FALSE(toggle());
    dialogs.Work("｢おすすめ｣に加えよう", [&](QWidget& box) {
        expectChecked();
        dialogs.Answer("確認（かくにん）", "おすすめの一言をいれてください。", "はい");
        Click(box, "決めた");
        Enter(box, "おすすめの一言", "たのしい");
        kit::PressKey(box, Qt::Key_Return);
    });
    EXPECT_TRUE(toggle());
    dialogs.Work(kConfirm, [](QWidget& box) {
        kit::SaveScreenshot(box, "recommend-question");
        Click(box, "おすすめの一言を書きかえる");
        EXPECT_EQ(kit::Control<QLineEdit>(box, "おすすめの一言").text(), "たのしい");
        kit::Type(kit::Control<QLineEdit>(box, "おすすめの一言"), "よ");
        kit::PressKey(box, Qt::Key_Return);
    });
    EXPECT_TRUE(toggle());
    EXPECT_EQ(list.At(0).record.Get("CM1N"), "たのしいよ");
    dialogs.Work(kConfirm, [&](QWidget& box) {
        expectChecked();
        Click(box, "やめる");
    });
    EXPECT_TRUE(toggle());
    dialogs.Answer(kConfirm, "おすすめからはずす");
    EXPECT_FALSE(toggle());
}

}  // namespace
}  // namespace kuralim::client
