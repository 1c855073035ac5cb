#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPrinter>

#include "base/process.h"
#include "formats/client_files.h"
#include "kit/qt/dialog_driver.h"
#include "kit/qt/print_server.h"
#include "kit/qt/widgets.h"
#include "pictures/qt_text.h"
#include "roster/office.h"
#include "roster/ui/main_dialog.h"
#include "roster/ui/roster_print.h"
#include "roster/ui/seat_grid.h"

namespace kuralim::roster {
namespace {

using kit::Click;
using kit::Enter;

class RosterScreens : public Office {
protected:
    RosterScreens() { window.OnInitDialog(); }

    void EditFirstClass(const kit::DialogDriver::Action& work) { dialogs.Work("クラス名簿の作成・更新", work); }
    void Pick(const QString& caption, const Path& file) {
        dialogs.Work(caption, [file](QWidget& box) {
            box.findChild<QLineEdit*>("fileNameEdit")->setText(ToQtPath(file));
            static_cast<QDialog&>(box).accept();
        });
    }
    /// Saves a picture of the box that is answered.
    void Answer(const QString& caption, const QString& picture, const QString& button) {
        dialogs.Work(caption, [=](QWidget& box) {
            kit::SaveScreenshot(box, picture);
            Click(box, button);
        });
    }

    kit::ScopedVariable home{"KURALIM_HOME", sample.Programs().Native()};
    kit::DialogDriver dialogs;
    CRosterMainDlg window{school, SystemClock()};
};

TEST_F(RosterScreens, AClassReachedByKeyboardIsDeletedOnlyAfterTheQuestion) {
    kit::PressKey(window, Qt::Key_Return);
    dialogs.Answer("確認", "「１年２組」の名簿を削除します", "いいえ").Answer("確認", "「１年２組」", "はい");
    Click(window, "削除");
    EXPECT_EQ(KeyAt(10201), KeyOf(10201));
    Click(window, "削除");
    EXPECT_EQ(KeyAt(10201), "");
}

TEST_F(RosterScreens, ImportsAfterAPreviewAndExportsWithoutPasswords) {
    const Path csv =
        sample.Put(sample.MeiboDir() / "list.CSV", "グループ,番号,名前,ログイン名,管理番号\r\nA,1,別人,,\r\nB,2," +
                                                       sample.Member(10201).name + ",,\r\n");
    EditFirstClass([](QWidget& roster) {
        Click(roster, "名簿ﾌｧｲﾙの読み込み");
        kit::PressKey(roster, Qt::Key_Return);
        Enter(roster, "パスワード", "secret");
        Click(roster, "ファイルへの書き出し");
        Click(roster, "やめる");
    });
    Pick("ファイルを開く", csv);
    dialogs.Work("クラスの選択", [](QWidget& box) {
        kit::ClickItem(box, "一覧", "B");
        kit::SaveScreenshot(box, "roster-class-choice");
        Click(box, "決めた");
    });
    Answer("確認", "roster-preview", "はい");
    Pick("名前を付けて保存", sample.MeiboDir() / "out.");
    dialogs.Answer("確認", "保存しますか", "はい");
    Answer("確認", "roster-namesake", "決めた");
    Click(window, "作成・更新");

    EXPECT_EQ(ReadText(sample.MeiboDir() / "out.txt")->Lines().at(1), sample.Member(10201).name.Fitted(20));
    EXPECT_EQ(KeyAt(10102), KeyOf(10201));
    EXPECT_EQ(school.ReadPassword(KeyOf(10201)), "secret");
}

TEST_F(RosterScreens, NoteDisksGivePupilsWithoutAPasswordTheDefaultOne) {
    sample.SetPassword(10105, "own");
    EditFirstClass([](QWidget& roster) {
        kit::Control<SeatGrid>(roster, "名簿").SetCurrentSeat(4);
        Click(roster, "ﾉｰﾄﾃﾞｨｽｸの作成");
        Click(roster, "やめる");
    });
    Answer("ノートディスクドライブの設定", "roster-drive", "設定");
    dialogs.Work("パスワードの設定", [](QWidget& box) {
        Enter(box, "パスワード：", "abc");
        kit::SaveScreenshot(box, "roster-password");
        Click(box, "設定");
    });
    dialogs.Answer("確認", "１年１組4番", "はい");
    // Before the next disk, the seat just done shows its mark and, being the current one, its password.
    const Sjis fourth = sample.Member(10104).name;
    QString cell;
    QString password;
    dialogs.Work("確認", [&](QWidget& question) {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->isVisible() && top->windowTitle() == "クラス名簿の作成・更新") {
                const auto found = kit::Control<SeatGrid>(*top, "名簿").findItems(ToQt(fourth), Qt::MatchStartsWith);
                cell = found.isEmpty() ? QString() : found.front()->text();
                password = kit::Control<QLineEdit>(*top, "パスワード").text();
            }
        }
        EXPECT_TRUE(kit::VisibleText(question).contains("１年１組5番"));
        Click(question, "はい");
    });
    dialogs.Answer("確認", "既に存在", "はい");
    Click(window, "作成・更新");
    EXPECT_TRUE(cell.endsWith("*")) << cell.toStdString();
    EXPECT_EQ(password, "abc");

    EXPECT_EQ("U" + ReadSessionFile("A:\\LOGIN.DAT").userId, KeyOf(10105));
    EXPECT_EQ(school.ReadPassword(KeyOf(10104)), "abc");
    EXPECT_EQ(school.ReadPassword(KeyOf(10105)), "own");
}

TEST_F(RosterScreens, PrintsTwoColumnsOnOnePageOfAnyPaper) {
    ClassRoster roster = Open(301);
    roster.SetName(51, "右　の人");
    roster.SetName(99, "最後　の人");
    // A5 holds fewer than the sheet's 52 lines at their size, and Letter is narrower than A4.
    for (const QPageSize::PageSizeId paper : {QPageSize::A4, QPageSize::A5, QPageSize::Letter}) {
        SCOPED_TRACE(QPageSize::name(paper).toStdString());
        const Path pdf = sample.Root() / "roster.pdf";
        {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFileName(ToQtPath(pdf));
            printer.setPageSize(QPageSize(paper));
            QPainter painter(&printer);
            DrawRoster(painter, roster);
        }
        // Text beyond the paper's edge is not read.
        ASSERT_EQ(Process::Start("pdftotext", {"-layout", "-cropbox", pdf.Native()})->Wait(), 0);
        const std::string text(AsChars(*ReadFile(pdf.WithExtension(".txt"))));
        EXPECT_THAT(text, testing::ContainsRegex("３年１組.* 1:[^\n]* 51:右.*\n49:[^\n]*99:最後[^\n]*\n50:"));
    }
}

// CUPS takes its server once for the whole program.
kit::PrintServer& RosterPrintServer() {
    static kit::PrintServer server;
    server.Use();
    return server;
}

// The job is sent from the event loop once the box is shown, so that closing the box before still keeps it back.
TEST_F(RosterScreens, APrintJobIsSentOnceItsBoxIsShownUnlessTheBoxWasClosed) {
    const kit::PrintServer& server = RosterPrintServer();
    const ClassRoster roster = Open(301);
    QWidget rosterWindow;
    rosterWindow.show();
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed" : "left open");
        dialogs.Answer("確認", "印刷しますか？", "はい").LetBe("印刷");
        PrintRoster(&rosterWindow, roster);
        const QPointer<QWidget> box = QApplication::activeModalWidget();
        ASSERT_TRUE(box && box->windowTitle() == "印刷");
        if (closed) {
            kit::PressKey(*box, Qt::Key_Escape);
        } else {
            kit::SaveScreenshot(*box, "roster-printing");
        }
        ASSERT_TRUE(kit::ProcessEventsUntil([&] { return box.isNull(); }));
    }
    ASSERT_TRUE(kit::ProcessEventsUntil([&] { return !server.Sheets(1).isEmpty(); }));
    EXPECT_TRUE(server.Sheets(1).front().contains("クラス名(３年１組)"));
    EXPECT_TRUE(server.Sheets(2).isEmpty());
}

TEST_F(RosterScreens, TheBoxIsShownBeforeAPrintServerThatFellSilentIsWaitedFor) {
    kit::PrintServer& server = RosterPrintServer();
    const struct Thaw {
        kit::PrintServer& server;
        ~Thaw() { server.GoOn(); }
    } thaw{server};
    const ClassRoster roster = Open(301);
    QWidget rosterWindow;
    rosterWindow.show();
    dialogs
        .Work("確認",
              [&](QWidget& question) {
                  server.Freeze();
                  Click(question, "はい");
              })
        .LetBe("印刷");
    PrintRoster(&rosterWindow, roster);
    const QPointer<QWidget> box = QApplication::activeModalWidget();
    EXPECT_TRUE(box && box->windowTitle() == "印刷" && box->isVisible());
    dialogs.Answer("エラー", "ﾌﾟﾘﾝﾀから応答がありません。", "OK");
    EXPECT_TRUE(kit::ProcessEventsUntil([&] { return box.isNull(); }));
    EXPECT_TRUE(dialogs.IsDone());
}

}  // namespace
}  // namespace kuralim::roster
