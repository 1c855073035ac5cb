#include <gmock/gmock.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTabBar>

#include "base/files.h"
#include "choosers/picture_chooser.h"
#include "choosers/test_host.h"
#include "client/boards/addresses/address_book_screen.h"
#include "client/boards/addresses/entry_dialog.h"
#include "client/boards/addresses/information_lists.h"
#include "client/boards/addresses/recommend_dialog.h"
#include "client/boards/board/board_screen.h"
#include "client/boards/mail/delivery_date_dialog.h"
#include "client/boards/mail/mail_box_screen.h"
#include "client/databases/adding/add_info_screen.h"
#include "client/databases/entries/database_screen.h"
#include "client/databases/entries/keyword_search_dialog.h"
#include "client/databases/list/database_list_screen.h"
#include "client/databases/list/new_database_dialog.h"
#include "client/databases/list/switch_dialogs.h"
#include "client/databases/list/word_list_dialog.h"
#include "client/databases/maintenance/record_edit_screen.h"
#include "client/map/info_map_screen.h"
#include "client/map/style_dialog.h"
#include "client/shell/boxes/note_folder_name_dialog.h"
#include "client/shell/boxes/reply_title_dialog.h"
#include "client/shell/boxes/sticker_dialog.h"
#include "client/shell/frame/window_frame.h"
#include "client/shell/login/class_number_dialog.h"
#include "client/shell/login/identity_dialogs.h"
#include "client/shell/login/login_boxes.h"
#include "client/shell/login/password_dialogs.h"
#include "client/shell/menu/class_display_dialog.h"
#include "client/shell/menu/menu_screen.h"
#include "client/shell/menu/start_screen.h"
#include "client/shell/notes/drive_select_dialog.h"
#include "client/shell/notes/floppy_screen.h"
#include "client/shell/notes/note_copy_screen.h"
#include "client/shell/notes/note_folder_screen.h"
#include "client/shell/notes/note_list_screen.h"
#include "client/shell/state/settings_dialog.h"
#include "editor/dialogs/add_note_dialog.h"
#include "formats/command_table.h"
#include "formats/message_catalog.h"
#include "kit/client/school_pc.h"
#include "kit/note_builder.h"
#include "kit/qt/dialog_driver.h"
#include "kit/qt/widgets.h"

// Every guide line of the programs, in every mode of its screen, at every wording and size mode, on the smallest
// screen that the programs serve: each shows on the lines its text gives it, none wraps inside a word. The words of
// every button, label, group title and column heading beside them show whole.
namespace kuralim {
namespace {

using kit::Click;
using testing::IsEmpty;

struct Setting {
    int school;  ///< The wording: hiragana below 2, kanji from 2.
    SizeMode size;
};

std::string NameOf(const testing::TestParamInfo<Setting>& setting) {
    const char* sizes[] = {"Small", "Medium", "FullScreen"};
    return (setting.param.school < 2 ? "Hiragana" : "Kanji") + std::string(sizes[static_cast<int>(setting.param.size)]);
}

class Guides : public testing::TestWithParam<Setting>, protected kit::SchoolPc {
protected:
    void LogIn(std::int32_t classNumber) {
        SchoolPc::LogIn(classNumber);
        state.settings.system.school = GetParam().school;
        state.sizeMode = GetParam().size;
    }

    /// The guides of `window` as it is now.
    void Check(QWidget& window, const QString& where) {
        EXPECT_THAT(kit::TextsThatDoNotFit(window), IsEmpty()) << where.toStdString();
        kit::SaveScreenshot(window, QString("%1 %2x%3 %4")
                                        .arg(QString::fromStdString(NameOf({GetParam(), 0})))
                                        .arg(KURALIM_TEST_SCREEN_WIDTH)
                                        .arg(KURALIM_TEST_SCREEN_HEIGHT)
                                        .arg(where));
    }

    /// Clicks each button in turn and checks the guides after each.
    void Walk(QWidget& window, const QStringList& buttons) {
        Check(window, window.windowTitle() + " at the start");
        for (const QString& button : buttons) {
            Click(window, button);
            Check(window, window.windowTitle() + " after " + button);
        }
    }

    void SaveNote(const Sjis& title) { kit::NoteBuilder(title).Save(state.noteRoot / "NOTED00.NTD"); }

    kit::DialogDriver dialogs;
};

TEST_P(Guides, OfTheBoardScreen) {
    ASSERT_TRUE(school.OfferStickers());
    LogIn(kit::kTeacher);
    SaveNote("あさがお");
    client::CBoardDlg screen(nullptr, state);
    ASSERT_TRUE(screen.Load());
    screen.show();
    Walk(screen, {"掲示しよう", "決めた", "やめる", "見よう", "その他", "はずそう", "シール"});
}

TEST_P(Guides, OfTheMailBox) {
    LogIn(kit::kPupil);
    SaveNote("おたより");
    client::CMailBoxDlg screen(nullptr, state);
    screen.show();
    Walk(screen, {"送ろう", "決めた"});
    // The postcard to the Internet has a guide of its own.
    kit::Choose(screen, "あて先", "インターネット");
    Check(screen, "to the Internet");
    Walk(screen, {"読もう", "その他", "すてよう", GetParam().school < 2 ? "とどいたかな？" : "届いたかな？"});
}

TEST_P(Guides, OfTheAddressBooks) {
    LogIn(kit::kPupil);
    using enum client::AddressBookKind;
    using Purpose = client::CAddressBookDlg::Purpose;
    client::CAddressBookDlg everyone(nullptr, state, Everyone, Purpose::Pick);
    everyone.show();
    Walk(everyone, {"ところ", "情報", "その他", "消してしまう", "おすすめ"});
    client::CAddressBookDlg own(nullptr, state, Own, Purpose::Pick);
    own.show();
    Walk(own, {"その他", "消してしまう", "えらぼう"});
    client::CAddressBookDlg managed(nullptr, state, Everyone, Purpose::Manage);
    managed.show();
    Walk(managed, {"消してしまう", "自分のアドレス帳", "書きかえる"});
}

TEST_P(Guides, OfTheNoteScreens) {
    LogIn(kit::kPupil);
    SaveNote("作文");
    ASSERT_TRUE(MakeFolders(school.Programs() / "drives/A"));
    {
        client::CNoteListDlg screen(nullptr, state);
        screen.show();
        Walk(screen, {"書こう", "その他", "すてよう", "読もう"});
    }
    const auto checkRunning = [&](QWidget& screen) {
        Check(screen, screen.windowTitle());
        Click(screen, "終わり");
    };
    dialogs.Work("ノートフォルダ", checkRunning);
    client::CNoteFolderDlg(nullptr, state).Run();
    dialogs.Work("フロッピー", checkRunning);
    client::CFloppyDlg(nullptr, state).Run();
    EXPECT_TRUE(dialogs.IsDone());

    for (const bool teacher : {false, true}) {
        state.session.isTeacher = teacher;
        dialogs.Work(teacher ? "ノートのコピー、消そう、名前を変えずに書こう" : "ノートのコピー、消そう",
                     [&](QWidget& screen) {
                         Check(screen, screen.windowTitle());
                         const QString drives = client::CDriveSelectDlg::Caption(state);
                         dialogs.Work(drives, [&](QWidget& chooser) {
                             Check(chooser, chooser.windowTitle());
                             Click(chooser, "やめる");
                         });
                         Click(screen, drives);
                         Click(screen, "終わり");
                     });
        client::CNoteCopyDlg(nullptr, state).Run();
        EXPECT_TRUE(dialogs.IsDone());
    }
}

TEST_P(Guides, OfTheMainWindow) {
    LogIn(kit::kPupil);
    // As the main window holds them, below its title bar at the size of the size mode.
    const auto checkInWindow = [&](QWidget& page, const QString& where) {
        QWidget window;
        window.setWindowTitle("クラリム");
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins({});
        layout->setSpacing(0);
        layout->addWidget(new client::WindowFrame(window, state));
        layout->addWidget(&page, 1);
        window.show();
        Check(window, where);
        page.setParent(nullptr);
    };
    client::StartScreen start([] {}, [] {});
    checkInWindow(start, "the start");
    client::MenuScreen menu(state, {}, {}, [] {});
    checkInWindow(menu, "the main menu");
}

/// The pupil's database with keywords, kinds and one entry of the pupil's.
class DatabaseGuides : public Guides {
protected:
    void SetUp() override {
        LogIn(kit::kPupil);
        state.link.Accepts(CommandLine(
            CommandCode::AddDb, *TaggedRecord{{"NAME", "生き物"}, {"NAMK", "いきもの"}, {"GAKN", "全校"}}.Build()));
        for (const Sjis& name : Sjis("はる なつ").Words()) {
            const Sjis word = *TaggedRecord{{"MODE", "0"}, {"KANA", name}, {"NAME", name}}.Build();
            state.link.Accepts(CommandLine(CommandCode::KeywordPut, ListChange::Add, word));
            state.link.Accepts(CommandLine(CommandCode::CategoryPut, ListChange::Add, word));
        }
        // Filed under the pupil's number, so that the pupil may maintain it.
        kit::ProtocolClient classmate = school.Login(kit::kClassmate);
        classmate.Require("310 DATABSE-OPEN 1");
        classmate.AddEntry({{"FRMB", "30101"}, {"MAJR", "0"}, {"TITL", kTitle}, {"CAT1", "はる"}, {"KEY1", "なつ"}},
                           kit::NoteBuilder(kTitle).Encode());
        SaveNote("せみ");
    }

    /// As long as the maintenance shows whole.
    static constexpr char kTitle[] = "モンシロチョウの幼虫たち";
    const client::CurrentDatabase database{.name = "生き物", .catalog = "D0001", .number = 1, .showNames = true};
};

TEST_P(DatabaseGuides, OfTheListAndTheScreenOfADatabase) {
    client::CDatabaseListDlg list(nullptr, state);
    list.show();
    Walk(list, {"その他", "調べよう"});
    client::CDatabaseDlg screen(nullptr, state, database, {});
    screen.show();
    Check(screen, screen.windowTitle());
    dialogs.Work("キーワードでさがす", [&](QWidget& box) {
        Check(box, box.windowTitle());
        Click(box, "やめる");
    });
    Click(screen, "キーワードで");
    EXPECT_TRUE(dialogs.IsDone());
}

TEST_P(DatabaseGuides, OfEveryStepOfAddingAnEntry) {
    client::OpenDatabase open(state.link, database);
    for (const char* family : {"親情報", "子情報"}) {
        client::CAddInfoDlg adding(nullptr, state, open);
        adding.show();
        Walk(adding, {"決めた", "決めた", "次へ", family});
        if (QString(family) == "子情報") {
            Click(adding, "決めた");
            Check(adding, "after the parent");
        }
    }
    client::CAddInfoDlg answering(nullptr, state, open);
    answering.HandOver(state.noteRoot / "NOTED00.NTD", 1);
    answering.show();
    Walk(answering, {"決めた"});
}

TEST_P(DatabaseGuides, OfTheMaintenanceOfADatabase) {
    for (const std::int32_t user : {kit::kTeacher, kit::kPupil}) {
        LogIn(user);
        for (const bool showNames : {false, true}) {
            client::CurrentDatabase shown = database;
            shown.showNames = showNames;
            client::CRecordEditDlg maintenance(nullptr, state, shown);
            ASSERT_TRUE(maintenance.LoadRecords());
            maintenance.show();
            // Whose entry it is and its title stay whole in every mode, where the choices beside narrow the list too.
            const QString who = QString(user == kit::kTeacher ? "teacher" : "pupil") + (showNames ? " names" : "");
            for (const char* mode : {"", "種類を変える", "ｷｰﾜｰﾄﾞを変える", "入れかえる", "消す・復活する"}) {
                if (*mode != '\0') {
                    Click(maintenance, mode);
                }
                Check(maintenance, QString("%1 %2 %3").arg(maintenance.windowTitle(), who, mode));
                EXPECT_THAT(kit::CellsThatDoNotFit(maintenance, "情報"), IsEmpty()) << who.toStdString() << mode;
            }
        }
    }
    client::CRecordEditDlg maintenance(nullptr, state, database);
    ASSERT_TRUE(maintenance.LoadRecords());
    maintenance.show();
    Click(maintenance, "入れかえる");
    dialogs.Answer(GetParam().school < 2 ? "確認(かくにん)" : "確認", "はい");
    Click(maintenance, "決めた");
    Check(maintenance, "choosing the note");

    client::CKeywordListDlg keywords(nullptr, state, database);
    client::CCategoryListDlg kinds(nullptr, state, database);
    for (client::WordListDialog* editor : std::initializer_list<client::WordListDialog*>{&keywords, &kinds}) {
        editor->show();
        Check(*editor, editor->windowTitle() + " at the start");
        kit::Enter(*editor, "読みがな", "あき");
        Walk(*editor, {"決めた", "変える", "消す"});
    }

    dialogs.Work("新しいデータベースを作ろう", [&](QWidget& box) {
        const auto next = [&](const QString& field, const QString& text) {
            Check(box, field);
            kit::Enter(box, field, text);
            Click(box, "決めた");
        };
        next("読みがな", "むし");
        next("データベース名", "虫");
        for (const char* list : {"科目", "学年"}) {
            Check(box, list);
            Click(box, "決めた");
        }
        Check(box, "the question");
        Click(box, "やめる");
    });
    client::CNewDatabaseDlg(nullptr, state).Ask();
    EXPECT_TRUE(dialogs.IsDone());
}

TEST_P(DatabaseGuides, OfTheMap) {
    client::CDatabaseDlg map(nullptr, state, database, [](QWidget* parent, const client::MapHost& host) {
        return new client::CInfoMapDlg(parent, host);
    });
    map.show();
    Walk(map, {"マップ", "▼", "動かす", "やめる"});
    for (const char* family : {"親情報", "子情報"}) {
        dialogs.Work("データベース名：生き物", [&](QWidget& adding) {
            for (const char* button : {"決めた", "決めた", "次へ", family}) {
                Click(adding, button);
            }
        });
        Click(map, "情報を加える");
        Check(map, family);
        Click(map, "やめる");
    }
    EXPECT_TRUE(dialogs.IsDone());
}

TEST_P(Guides, OfTheTeachersTools) {
    LogIn(kit::kTeacher);
    client::CClassDisplayDlg display(nullptr, state);
    display.show();
    Check(display, display.windowTitle());
}

TEST_P(Guides, OfTheClientsDialogs) {
    LogIn(kit::kTeacher);
    const client::AddressEntry school{{"NAME", "北小学校"}, {"KANA", "きた"}, {"MAIL", "kita@a.example"},
                                      {"PREF", "北海道"},   {"CTRY", "日本"}, {"CITY", "旭川市"}};
    client::StickerTexts stickers;
    stickers.fill("たいへんよくできました");
    client::CTagRecord database{{"NAME", "生き物"}, {"DISP", "1"}, {"EDIT", "0"}, {"EXCG", "0"}};
    std::vector<std::unique_ptr<QDialog>> shown;
    shown.push_back(std::make_unique<client::CSettingsDlg>(nullptr, state));
    shown.push_back(std::make_unique<client::CReplyTitleDlg>(nullptr, state, "雪", "50102"));
    shown.push_back(std::make_unique<client::CNoteFolderNameDlg>(nullptr, state.link, "フォルダを作ろう"));
    shown.push_back(std::make_unique<client::CStickerDlg>(nullptr, 1, stickers));
    shown.push_back(std::make_unique<client::CDeliveryDateDlg>(nullptr, client::Seat{3, 1, 2, "林"}));
    shown.push_back(std::make_unique<client::CAddressEntryDlg>(nullptr, state, client::AddressBookKind::Everyone,
                                                               client::EntryEditMode::Change, school));
    shown.push_back(std::make_unique<client::CAddressInfoDlg>(nullptr, state, client::Keyword{"ゆき", "雪"}));
    shown.push_back(std::make_unique<client::CRecommendDlg>(nullptr, state, school));
    shown.push_back(std::make_unique<client::CInfoStyleDlg>(nullptr, MapSettings{}));
    shown.push_back(std::make_unique<client::CDisplayModeDlg>(nullptr, state.link, database));
    shown.push_back(std::make_unique<client::CEditModeDlg>(nullptr, state.link, database));
    shown.push_back(std::make_unique<client::CClassNumberDlg>(nullptr, state));
    shown.push_back(std::make_unique<client::CConfirmUserDlg>(nullptr, state, true));
    shown.push_back(std::make_unique<client::CPasswordDlg>(nullptr, state, true));
    shown.push_back(std::make_unique<client::CNewPasswordDlg>(nullptr, state));
    shown.push_back(std::make_unique<client::CChangePasswordDlg>(nullptr, state));
    shown.push_back(std::make_unique<client::CNoteDiskDlg>(nullptr, client::NoteDiskProblem::SomeoneElses));
    shown.push_back(std::make_unique<client::CWriteProtectHintDlg>(nullptr, state));
    shown.push_back(std::make_unique<client::CSaveOrKeepDlg>(
        nullptr, client::LeftoverNoteInfo{"北小学校", "３年１組２番", "林", "あさがおのかんさつ"}));
    shown.push_back(std::make_unique<client::CReadAgainDlg>(nullptr, state.ConfirmCaption(), "もう一度読む？"));
    shown.push_back(std::make_unique<client::CMessageDlg>(nullptr, "ヒント", client::PasswordUnsetText(state)));
    for (const std::unique_ptr<QDialog>& dialog : shown) {
        dialog->show();
        Check(*dialog, dialog->windowTitle());
        dialog->hide();
    }
}

TEST_P(Guides, OfTheEditorsDialogs) {
    const kit::ScratchFolder folder;
    kit::NoteBuilder("作文").Save(folder / "NOTE/NOTED00.NTD");
    kit::NoteBuilder("おたより").Save(folder / "MAIL/M1.NTD");
    const editor::NoteFolders folders{folder / "NOTE", {}, folder / "MAIL"};
    for (const WordingLevel level : {WordingLevel::Hiragana, WordingLevel::Elementary, WordingLevel::Adult}) {
        const CMessageCatalog words(level);
        const editor::Messages messages{words, folder.Root()};
        dialogs.Work("どのノート・メールを加える？", [&](QWidget& box) {
            Check(box, "notes");
            kit::Control<QTabBar>(box, "ノート・メール").setCurrentIndex(1);
            Check(box, "mail");
            Click(box, "やめる");
        });
        editor::CAddNoteDlg(messages, folders).Run();
        EXPECT_TRUE(dialogs.IsDone());
    }
}

TEST_P(Guides, OfTheEditorsChoosers) {
    choosers::TestHost host;
    host.PutPicture("LIB/はな/a.bmp", {64, 48}, Qt::red);
    host.school.Put("LIB/さくぶん.txt", "はるがきた。");
    // The editor in its smallest window, as on a 640 x 480 screen, wherever it runs.
    QWidget editor(nullptr, Qt::FramelessWindowHint);
    editor.resize(640, 480);
    editor.show();
    using Mode = choosers::CPictureChooserDlg::Mode;
    for (const auto& [mode, caption] :
         {std::pair(Mode::Text, "どの文を入れる？"), std::pair(Mode::Stamp, "どの絵・写真にする？"),
          std::pair(Mode::Picture, "どの絵・写真にする？")}) {
        dialogs.Work(caption, [&](QWidget& chooser) {
            Check(chooser, caption);
            // With a title bar and borders, on the screen it is on: there its cells may grow.
            const QSize framed = chooser.size() + QSize(8, 40);
            EXPECT_TRUE(framed.boundedTo(chooser.screen()->availableGeometry().size()) == framed)
                << caption << " needs " << framed.width() << "x" << framed.height();
            Click(chooser, "やめる");
        });
        choosers::CPictureChooserDlg(host, &editor, mode).Run();
        EXPECT_TRUE(dialogs.IsDone());
    }
}

/// Both wordings in each size mode that the client offers on this screen: on 640 x 480 only the small one and the whole
/// screen, which is as large; on 800 x 600 the middle one, which is the whole screen there; on a large screen the
/// whole screen.
std::vector<Setting> SettingsOfThisScreen() {
    constexpr int kWidth = KURALIM_TEST_SCREEN_WIDTH;
    const std::vector<SizeMode> sizes = kWidth < 800    ? std::vector{SizeMode::Small, SizeMode::FullScreen}
                                        : kWidth < 1024 ? std::vector{SizeMode::Medium}
                                                        : std::vector{SizeMode::FullScreen};
    std::vector<Setting> settings;
    for (const int school : {0, 2}) {
        for (const SizeMode size : sizes) {
            settings.push_back({school, size});
        }
    }
    return settings;
}

// The cases say nothing of the screen in their name unless they run on it.
TEST(GuidesScreen, IsTheOneAskedFor) {
    EXPECT_EQ(QGuiApplication::primaryScreen()->geometry().size(),
              QSize(KURALIM_TEST_SCREEN_WIDTH, KURALIM_TEST_SCREEN_HEIGHT));
}

INSTANTIATE_TEST_SUITE_P(Everywhere, Guides, testing::ValuesIn(SettingsOfThisScreen()), NameOf);
INSTANTIATE_TEST_SUITE_P(Everywhere, DatabaseGuides, testing::ValuesIn(SettingsOfThisScreen()), NameOf);

}  // namespace
}  // namespace kuralim
