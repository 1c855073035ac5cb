#include <gmock/gmock.h>
#include <QAbstractScrollArea>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

#include "choosers/clipboard_viewer.h"
#include "choosers/location_dialog.h"
#include "choosers/organizer_dialog.h"
#include "choosers/picture_chooser.h"
#include "choosers/preview_dialog.h"
#include "choosers/put_dialogs.h"
#include "choosers/test_host.h"
#include "choosers/thumbnail_list.h"
#include "kit/gif_builder.h"
#include "kit/media.h"
#include "kit/metafile_builder.h"
#include "kit/qt/dialog_driver.h"
#include "kit/qt/widgets.h"

namespace kuralim::choosers {
namespace {

using namespace kit;
using testing::ElementsAre;
using testing::MatchesRegex;
using Mode = CPictureChooserDlg::Mode;

constexpr char kPictureCaption[] = "どの絵・写真にする？";
constexpr char kLocationCaption[] = "ファイルのあるところを指定してください。";
constexpr char kPutCaption[] = "このコピーをみんなのフォルダに入れよう";

class FolderDialogs : public testing::Test {
protected:
    static CThumbListBox& LoadedThumbnails(QWidget& chooser) {
        auto& list = Control<CThumbListBox>(chooser, "ファイル");
        list.grab();
        EXPECT_TRUE(ProcessEventsUntil([&] { return !list.IsLoading(); }));
        return list;
    }

    TestHost host;
    DialogDriver dialogs;
};

TEST_F(FolderDialogs, PictureIsChosenFromThumbnailsAndTheChooserReopensThere) {
    host.PutPicture("LIB/いきもの/a.bmp", {640, 480}, Qt::red);
    host.PutPicture("LIB/いきもの/A.BMP.smn", {64, 48}, Qt::green, "PNG");
    const Path chosen = host.PutPicture("LIB/いきもの/b.png", {300, 600}, Qt::blue, "PNG");
    host.school.Put("LIB/いきもの/b.png.smn", "damaged");
    host.PutPicture("LIB/いきもの/c.bmp", {5, 50}, Qt::red);
    host.school.Put("LIB/いきもの/みずべにすんでいる小さないきものたち/x", "x");

    dialogs.Work(kPictureCaption, [](QWidget& chooser) {
        EXPECT_EQ(ItemTexts(chooser, "ファイル"), QStringList{"いきもの"});
        DoubleClickItem(chooser, "ファイル", "いきもの");
        CThumbListBox& list = LoadedThumbnails(chooser);
        const QImage shown = list.viewport()->grab().toImage();
        const auto middleOf = [&](int row) { return shown.pixelColor(list.visualItemRect(list.item(row)).center()); };
        EXPECT_EQ(middleOf(2), Qt::green);
        EXPECT_EQ(middleOf(3), Qt::blue);
        EXPECT_NE(middleOf(4), Qt::red);
        EXPECT_EQ(list.visualItemRect(list.item(2)).top(), 0);
        ClickItem(chooser, "ファイル", "B.PNG");
        SaveScreenshot(chooser, "picture-chooser");
        Click(chooser, "決めた");
    });
    CPictureChooserDlg first(host, nullptr, Mode::Stamp);
    ASSERT_EQ(first.Run(), Choice::File);
    EXPECT_EQ(first.GetChosenFile(), chosen);

    dialogs.Work(kPictureCaption, [](QWidget& chooser) {
        DoubleClickItem(chooser, "ファイル", "..");
        EXPECT_EQ(ItemTexts(chooser, "ファイル"), QStringList{"いきもの"});
        Click(chooser, "自分のﾌｫﾙﾀﾞ");
        EXPECT_EQ(ItemTexts(chooser, "ファイル"), QStringList{});
        Click(chooser, "やめる");
    });
    EXPECT_EQ(CPictureChooserDlg(host, nullptr, Mode::Picture).Run(), Choice::Cancelled);
    EXPECT_TRUE(IsFolder(host.places.MyFolder()));
}

TEST_F(FolderDialogs, AnotherPlaceIsReachedThroughTheDrives) {
    const Path text = host.pc.home.Put("drives/D/Texts/old/作文.txt", "はるがきた。\r\nさくらがさいた。");
    ASSERT_TRUE(MakeLink(host.pc.home / "drives/A", host.school / "no stick"));
    host.Set("DefEtcFolder", "D:\\TEXTS\\");
    dialogs.Work("どの文を入れる？", [](QWidget& chooser) {
        Click(chooser, "その他");
        LoadedThumbnails(chooser);
        SaveScreenshot(chooser, "text-chooser");
        DoubleClickItem(chooser, "ファイル", "作文.TXT");
    });
    dialogs.Work(kLocationCaption, [](QWidget& location) {
        Choose(location, "ドライブ", "a:  ");
        EXPECT_EQ(ItemTexts(location, "フォルダ"), (QStringList{"d:\\", "texts", "old"}));
        SaveScreenshot(location, "location");
        DoubleClickItem(location, "フォルダ", "old");
        Click(location, "次へ");
    });
    CPictureChooserDlg chooser(host, nullptr, Mode::Text);
    ASSERT_EQ(chooser.Run(), Choice::File);
    EXPECT_TRUE(IsSameFile(chooser.GetChosenFile(), text));
    EXPECT_THAT(host.told, ElementsAre("ディスクがＡドライブに入っていませんよ。\n"));
}

TEST_F(FolderDialogs, MissingDiskIsAskedForAndTheScannerEndsTheChooser) {
    ASSERT_TRUE(MakeFolders(host.pc.home / "drives") && MakeLink(host.pc.home / "drives/A", host.school / "no stick"));
    host.Set("DefEtcFolder", "A:\\PICS");
    dialogs.Work(kPictureCaption, [](QWidget& chooser) { Click(chooser, "その他"); });
    dialogs.Work(kLocationCaption, [](QWidget& location) {
        Click(location, "次へ");
        Choose(location, "ドライブ", "画像の取り込み");
        Click(location, "次へ");
    });
    EXPECT_EQ(CPictureChooserDlg(host, nullptr, Mode::Stamp).Run(), Choice::Scanner);
    EXPECT_THAT(host.told, ElementsAre(host.Text(MessageId::NoDiskInDrive, "a:", "a:")));
}

TEST_F(FolderDialogs, OrganiserCopiesIntoANewSubFolderUnderAFreeName) {
    host.PutPicture("U1/MYFOLDER/longfilename.jpeg", {400, 300}, Qt::darkCyan, "JPEG");
    host.school.Put("LIB/表/LONGFIL.JPE", "another");
    dialogs.Work("自分のフォルダの整理", [](QWidget& organiser) {
        ClickItem(organiser, "ファイル", "LONGFILENAME.JPEG");
        SaveScreenshot(organiser, "organiser");
        Click(organiser, "みんなのﾌｫﾙﾀﾞにコピー");
        Click(organiser, "終わり");
    });
    dialogs.Work(kPutCaption, [](QWidget& box) {
        EXPECT_EQ(Control<QLineEdit>(box, "ファイル名").text(), "LONGFIL");
        SaveScreenshot(box, "put-name");
        Enter(box, "ファイル名", "../X");
        Click(box, "次へ");
        Enter(box, "ファイル名", "LONGFIL");
        Click(box, "次へ");
    });
    dialogs.Work(kPutCaption, [](QWidget& box) {
        Click(box, "新しいﾌｫﾙﾀﾞ");
        Click(box, "新しいﾌｫﾙﾀﾞ");
        EXPECT_EQ(ItemTexts(box, "フォルダ"), (QStringList{"あたらし", "表"}));
        SaveScreenshot(box, "put-place");
        DoubleClickItem(box, "フォルダ", "表");
        EXPECT_FALSE(VisibleText(box).contains("みんな")) << "the place is not shown but in the list";
        Click(box, "ここに入れる");
    });
    for (const char* name : {"..", "あたらしい"}) {
        dialogs.Work(kPutCaption, [name](QWidget& box) {
            Enter(box, "フォルダ名", name);
            SaveScreenshot(box, "new-folder");
            Click(box, "次へ");
        });
    }
    ASSERT_TRUE(CFolderOrganizerDlg(host, nullptr, FolderKind::Mine).Run());
    EXPECT_THAT(host.told,
                ElementsAre(host.Text(MessageId::EnterFileName),
                            host.Text(MessageId::CannotCreateFolder, host.places.everyone / ".."),
                            host.Text(MessageId::CopiedAs, "LONGFILENAME.JPEG", "みんなのフォルダ\\表へLONGFIL0.JPE")));
    EXPECT_EQ(*ReadText(host.school / "LIB/表/LONGFIL.JPE"), "another");
    EXPECT_TRUE(IsFile(host.school / "LIB/表/LONGFIL0.JPE"));
}

/// A name that CP932 cannot hold is proposed from what is left of it, the time where nothing is, and told with each
/// lost character marked, never as a name of nothing.
TEST_F(FolderDialogs, OrganiserCarriesANameOutsideCp932) {
    const struct {
        const char* file;
        QString shown;
        const char* proposed;  ///< As a pattern: the time is the clock's.
        Sjis told;
        QString extension = ".PNG";
    } cases[] = {
        {"한글그림.png", "한글그림.PNG", "[0-9]{7}", "・・・・.PNG"},
        {"그림B.png", "그림B.PNG", "B", "・・B.PNG"},
        {"café.png", "CAFÉ.PNG", "CAFE", "CAFE.PNG"},
        // Nothing of the extension is left, and no bare dot ends the copy's name, nor do two.
        {"그림.한글", "그림.한글", "[0-9]{7}", "・・.・・", ""},
        {"B.림.한", "B.림.한", "B", "B.・.・", ""},
    };
    for (const auto& each : cases) {
        host.told.clear();
        host.PutPicture(Path::FromUtf8(std::string("U1/MYFOLDER/") + each.file), {40, 30}, Qt::red, "PNG");
        dialogs.Work("自分のフォルダの整理", [&](QWidget& organiser) {
            ClickItem(organiser, "ファイル", each.shown);
            SaveScreenshot(organiser, "organiser-carried-" + QString::number(&each - cases));
            Click(organiser, "みんなのﾌｫﾙﾀﾞにコピー");
            Click(organiser, "終わり");
        });
        QString proposed;
        dialogs.Work(kPutCaption, [&](QWidget& box) {
            proposed = Control<QLineEdit>(box, "ファイル名").text();
            SaveScreenshot(box, "put-name-carried-" + QString::number(&each - cases));
            Click(box, "次へ");
        });
        dialogs.Work(kPutCaption, [](QWidget& box) { Click(box, "ここに入れる"); });
        ASSERT_TRUE(CFolderOrganizerDlg(host, nullptr, FolderKind::Mine).Run());
        EXPECT_THAT(proposed.toStdString(), MatchesRegex(each.proposed)) << each.file;
        const Sjis copy = ToSjis(proposed + each.extension);
        EXPECT_THAT(host.told, ElementsAre(host.Text(MessageId::CopiedAs, each.told, "みんなのフォルダへ" + copy)))
            << each.file;
        EXPECT_TRUE(IsFile(host.places.everyone / copy)) << each.file;
    }
}

TEST_F(FolderDialogs, OrganiserDeletesFromThePreviewAndIsLockedWhilePlaying) {
    host.PutPicture("LIB/PIC.BMP", {100, 80}, Qt::magenta);
    host.school.Put("LIB/FULL/x", "x");
    host.school.Put("LIB/LONG.WAV", MakeWav(std::chrono::minutes(1)));
    host.school.Put("LIB/SHORT.WAV", MakeWav());
    dialogs.Work("みんなのフォルダの整理", [](QWidget& organiser) {
        DoubleClickItem(organiser, "ファイル", "PIC.BMP");
        ClickItem(organiser, "ファイル", "FULL");
        Click(organiser, "消す");
        EXPECT_EQ(ItemTexts(organiser, "ファイル"), (QStringList{"FULL", "LONG.WAV", "SHORT.WAV"}));

        DoubleClickItem(organiser, "ファイル", "LONG.WAV");
        PressKey(organiser, Qt::Key_Escape);
        EXPECT_TRUE(organiser.isVisible() && !Control(organiser, "終わり").isEnabled());
        Click(organiser, "止める");
        DoubleClickItem(organiser, "ファイル", "SHORT.WAV");
        EXPECT_TRUE(ProcessEventsUntil([&] { return Control(organiser, "終わり").isEnabled(); }));
        Click(organiser, "終わり");
    });
    dialogs.Work("PIC.BMP", [](QWidget& preview) {
        SaveScreenshot(preview, "preview");
        Click(preview, "消す");
    });
    ASSERT_TRUE(CFolderOrganizerDlg(host, nullptr, FolderKind::Everyone).Run());
    EXPECT_THAT(host.told, ElementsAre(host.Text(MessageId::FolderNotEmpty)));
    EXPECT_FALSE(Exists(host.school / "LIB/PIC.BMP"));
}

TEST_F(FolderDialogs, OrganiserDoesNotOpenWithoutItsFolder) {
    host.places.everyone = {};
    host.places.defaultMyFolder = host.school / "AWAY";
    EXPECT_FALSE(CFolderOrganizerDlg(host, nullptr, FolderKind::Everyone).Run());
    EXPECT_FALSE(CFolderOrganizerDlg(host, nullptr, FolderKind::Mine).Run());
    EXPECT_THAT(host.told, ElementsAre(host.Text(MessageId::SharedFolderMissing, ""),
                                       host.Text(MessageId::MyFolderMissing, host.places.defaultMyFolder)));
}

TEST_F(FolderDialogs, PreviewScrollsOnlyWhereThePictureOverflows) {
    host.Set("PreViewExe", "off");
    dialogs.Work("WIDE.BMP", [](QWidget& preview) {
        const auto& view = Control<QAbstractScrollArea>(preview, "絵・写真");
        EXPECT_TRUE(ProcessEventsUntil([&] { return view.horizontalScrollBar()->isVisible(); }));
        EXPECT_EQ(view.viewport()->height(), 200);
        EXPECT_EQ(FindControl(preview, "これにする"), nullptr);
        Click(preview, "見た");
    });
    const auto preview = [&](const Path& file) {
        return CPreviewDlg(host, nullptr, file, CPreviewDlg::Mode::Choose).Run();
    };
    EXPECT_FALSE(preview(host.PutPicture("WIDE.BMP", {3000, 200}, Qt::red)));
    EXPECT_FALSE(preview(host.school.Put("BAD.BMP", "BM")));
    EXPECT_THAT(host.told, ElementsAre(host.Text(MessageId::CannotShowPicture)));
}

TEST_F(FolderDialogs, PreviewAnimatesAGif) {
    const auto plain = [](std::uint8_t colour) {
        GifImage image;
        image.width = image.height = 200;
        image.indices = {colour};
        image.delay = 30;
        return image;
    };
    const Path gif = host.school.Put("BLINK.GIF", BuildGif(200, 200, {0xFF0000, 0x0000FF}, {plain(0), plain(1)}));
    dialogs.Work("BLINK.GIF", [](QWidget& preview) {
        QWidget& view = Control(preview, "絵・写真");
        for (const QColor colour : {Qt::red, Qt::blue, Qt::red}) {
            EXPECT_TRUE(ProcessEventsUntil([&] { return view.grab().toImage().pixelColor(100, 100) == colour; }));
        }
        Click(preview, "これにする");
    });
    EXPECT_TRUE(CPreviewDlg(host, nullptr, gif, CPreviewDlg::Mode::Choose).Run());
}

TEST_F(FolderDialogs, ClipboardViewerPlaysAMetafile) {
    const Bytes metafile = BuildMetafile();
    auto* offer = new QMimeData;
    offer->setData("image/x-emf", QByteArray(AsChars(metafile).data(), std::ssize(metafile)));
    QGuiApplication::clipboard()->setMimeData(offer);
    CClipboardViewDlg viewer(nullptr);
    viewer.show();
    EXPECT_EQ(Control<QLabel>(viewer, "クリップボードの内容").pixmap().toImage().pixelColor(87, 95), Qt::red);
    QGuiApplication::clipboard()->clear();
}

TEST_F(FolderDialogs, AClickWithCtrlKeepsThePictureChosen) {
    host.PutPicture("LIB/A.BMP", {20, 20}, Qt::red);
    dialogs.Work(kPictureCaption, [](QWidget& chooser) {
        ClickItem(chooser, "ファイル", "A.BMP");
        CThumbListBox& list = LoadedThumbnails(chooser);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, {80, 50});
        EXPECT_TRUE(list.SelectedEntry());
        Click(chooser, "やめる");
    });
    CPictureChooserDlg(host, nullptr, Mode::Stamp).Run();
}

TEST_F(FolderDialogs, NamelessCopyIsNamedAfterTheTimeAndNothingSelectedOffersWhatThereIs) {
    dialogs.Answer(kPutCaption, ".MID", "次へ");
    const ManualClock clock({2026, 5, 12, 14, 35});
    EXPECT_EQ(CFolderFileNameDlg(host, nullptr, FolderKind::Everyone, ".MIDI", clock).Run(), "0121435??.MID");

    dialogs.Work(ToQt(host.words.Caption()), [](QWidget& box) {
        EXPECT_TRUE(VisibleText(box).contains("画面全体のｲﾒｰｼﾞ・ﾊﾞｯｸの音楽であれば、自分のﾌｫﾙﾀﾞに入れられます。"));
        SaveScreenshot(box, "put-what");
        Click(box, "バックの音楽を入れる。");
    });
    EXPECT_EQ(CFolderWhatDlg(host.words, nullptr, {.music = true, .screenImage = true, .drawing = true}).Run(),
              PutWhat::BackgroundMusic);
}

}  // namespace
}  // namespace kuralim::choosers
