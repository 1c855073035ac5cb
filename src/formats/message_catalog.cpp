#include "formats/message_catalog.h"

#include <algorithm>

namespace kuralim {
namespace {

struct Row {
    MessageId id;
    const char* elementary;
    const char* hiragana = nullptr;  ///< Null: the elementary text serves.
    const char* adult = nullptr;     ///< Null: the elementary text serves.
};

constexpr Row kRows[] = {
    {MessageId::NoNoteDataPath, "NoteDataPathの設定がありません。\n%s内の\nNoteDataPathの設定をして下さい。"},
    {MessageId::NoUserId,
     "今の状態では、クラリムを使えません。\n"
     "%sが無いか、または\n"
     "LOGIN.DATのUserIDの設定がありません。\n"
     "正しくインストールしなおして下さい。"},
    {MessageId::NoSessionFile,
     "今の状態では、この子はクラリムを使えません。\n"
     "次の文章をメモに取って管理者に見せて下さい。\n\n"
     "コンピュータから管理者へ\n"
     "ユーザ情報がありませんのでノートが\n"
     "作れません。LOGIN.DAT等を確認して下さい。"},
    {MessageId::TempFolderFull, "一時保存領域にデータが書けません\nハードディスクの空きを増やしてください。\n\n%s"},
    {MessageId::OutOfMemory, "メモリが足りません。\n他のアプリケーションを終了してください。"},
    {MessageId::NotANote, "選んだノートが、こわれているかノートではないようです。\nノートファイルを確認してください"},
    {MessageId::TooManyPages, "このノートを加えると９９ページより多くなるので加えられません。"},
    {MessageId::NetworkTrouble,
     "ネットワークの調子が悪くて、ノートを\n"
     "取り出せませんでした。\n"
     "１０までゆっくり数えてから、もう一度\n"
     "ノートを選んでごらん。",
     "ネットワークの調子が悪くて、ノートを\n"
     "取り出せませんでした。\n"
     "１０までゆっくり数えてから、もう一度\n"
     "ノートをえらんでごらん。",
     "ネットワークの調子が悪くて、ノートを\n"
     "取り出せませんでした。\n"
     "少し時間をおいてから、もう一度\n"
     "ノートを選んでください。"},
    {MessageId::PagesMissing, "%d／%dまでしか読めません\nもう一度やりなおしてください。"},
    {MessageId::ContinueLeftover,
     "前に、ちゃんと保存できなかった作りかけの\n"
     "ノートがコンピュータの中に残っています。\n"
     "作りかけのノートを書くところから始める？",
     "前に、ちゃんと保存できなかった作りかけの\n"
     "ノートがコンピュータの中にのこっています。\n"
     "作りかけのノートを書くところから始める？",
     "前に、きちんと保存できなかった作りかけの\n"
     "ノートがコンピュータの中に残っています。\n"
     "前の続きから始めますか？"},
    {MessageId::NoPlayerRegistered,
     "「%s」を再生するものが登録されていません。\n"
     "このコンピュータに再生するソフトをインストール\n"
     "または再生出来るように環境を設定をして下さい。"},
    {MessageId::NoPlaybackDevice,
     "現在のマシンでは実行することができません。\n"
     "実行するために必要なデバイス等がみつかりませんでした。"},
    {MessageId::CannotJumpToPage, "指定したページへはジャンプできません\nやり直してください。"},
    {MessageId::JumpNeedsDatabase,
     "今は、ジャンプできません。\n"
     "このノートをデータベースの中に情報として\n"
     "加えて下さい。\n"
     "そうすれば、ジャンプできるようになります。"},
    {MessageId::CannotJumpInEditor, "「rivorar」では、ジャンプできません。"},
    {MessageId::EnterNoteTitle, "ノート名を入れてください。"},
    {MessageId::BackColourReplacesDrawing,
     "バックの背景を変えると、今まであったバックの\n写真や絵がなくなります。それでも、いいですか？"},
    {MessageId::CannotCreateMyFolder, "自分のフォルダが作れません。\n(%s)", "じぶんのフォルダがつくれません。\n(%s)"},
    {MessageId::SharedFolderMissing, "みんなのフォルダ(%s)\nが見つかりません。",
     "みんなのフォルダ(%s)\nがみつかりません。"},
    {MessageId::PathMissing, "パス(%s)\nが見つかりません。", "パス(%s)\nがみつかりません。"},
    {MessageId::AccessDenied, "%sの\nアクセス権が、許可されていません。", "%sの\nアクセス権が、きょかされていません。"},
    {MessageId::MyFolderMissing,
     "自分のフォルダがありません。\n\n"
     "(%s)と実際にクライアントから見えるパスが\n"
     "合っているか（存在するか）を確認してください。",
     "自分のフォルダがありません。\n\n"
     "(%s)とじっさいにクライアントから見えるパスが\n"
     "合っているか（そんざいするか）をかくにんしてください。"},
    {MessageId::TooManyJumpMessages, "１ページに「ジャンプメッセージ」は\n６０個までしか入れられません。"},
    {MessageId::BadInformationNumber, "情報の番号を正しく入れてください。",
     "じょうほうのばんごうをただしく入れてください。"},
    {MessageId::TooManyJumpTargets,
     "１ページに「他のノートへジャンプ」と「ホームページジャンプ」は\n"
     "合せて６０個までしか入れられません。",
     "１ページに「他のノートへジャンプ」と「ホームページジャンプ」は\n"
     "あわせて６０個までしか入れられません。"},
    {MessageId::BadWebAddress, "ホームページのアドレス(URL)は「http://」から正しく入れてください。",
     "ホームページのアドレス(URL)は「http://」からただしく入れてください。"},
    {MessageId::EnterWebAddress, "ホームページのアドレス(URL)を入れてください。"},
    {MessageId::JumpPageMissing,
     "指定したページはまだ作ってないよ。\nだからジャンプボタンは作れません\nやり直してください。",
     "していしたページはまだ作ってないよ。\nだからジャンプボタンは作れません\nやりなおしてください。",
     "指定したページはまだ作っていないので\nジャンプボタンは作れません\nやり直してください。"},
    {MessageId::DragRangeFirst, "はん囲をドラッグしてから、このボタンをえらぼう。",
     "はんいをドラッグしてから、このボタンをえらぼう。", "範囲をドラッグしてから、このボタンをえらぼう。"},
    {MessageId::CopyFailed, "ファイルのコピーに失敗しました。", "ファイルのコピーにしっぱいしました。"},
    {MessageId::PageFull, "このページにはもう入りません。\n別のページ分けて入れよう"},
    {MessageId::CannotLinkButton, "このボタンにはジャンプボタンをつけることができません。"},
    {MessageId::SampleMissing,
     "今の状態では、この機能は使えません。\n"
     "次の文章をメモに取り、管理者へ見せて下さい。\n"
     " \n"
     "元になるファイル%sが読めません。\n"
     "このファイルが無い場合は、初期状態のKRDSMP%sファイルを作成してノートクライアントディレクトリに入れて下さい。"},
    {MessageId::CannotStartProgram,
     "%sを開こうとしたら、「%s」となりました。\n"
     "KRDESKCL.INIの設定が間違っているのかもしれません。確認してみて下さい。"},
    {MessageId::ToolStillOpen, "作成中のデータがあります。\n保存終了してください。"},
    {MessageId::CannotShowPicture, "このイメージは表示できません。", "このイメージはひょうじできません。"},
    {MessageId::CannotAddFile, "このファイルをノートに加えることが\nできませんでした。\n",
     "このファイルをノートにくわえることが\nできませんでした。\n"},
    {MessageId::BadPicture, "%s はこわれているか\nノートでは扱えないイメージです。",
     "%s はこわれているか\nノートではあつかえないイメージです。"},
    {MessageId::ReadFailed, "ファイルの読み込みに失敗しました。", "ファイルの読みこみにしっぱいしました。"},
    {MessageId::NoOtherNoteOnDisk, "ノートディスクに他のノートがありません。\nですから、加えることはできません。",
     "ノートディスクにほかのノートがありません。\nですから、くわえることはできません。"},
    {MessageId::NoMailToAdd, "メールは届いていません。\nですから、加えることはできません。",
     "メールはとどいていません。\nですから、くわえることはできません。"},
    {MessageId::ChooseFirst, "%sを選んでから[決めた]をおしてね。", "%sをえらんでから[決めた]をおしてね。"},
    {MessageId::InsertBeforePage, "このページの前に入れます。本当にいいの？",
     "このページの前に入れます。ほんとうにいいの？", "このページの前に入れます。本当にいいですか？"},
    {MessageId::ManuscriptReplacesDrawing,
     "原稿用紙を表示するので、今まであったバックの\n写真や絵がなくなります。それでも、いい？",
     "げんこうようしをひょうじするので、今まであったバックの\n"
     "しゃしんや絵がなくなります。それでも、いい？",
     "原稿用紙を表示するので、今まであったバックの\n写真や絵がなくなります。それでも、いいですか？"},
    {MessageId::NewPageBefore, "このページの前に新しいページを作ります。\n本当にいいの？",
     "このページのまえにあたらしいページをつくります。\nほんとうにいいの？"},
    {MessageId::PageCopied, "これは、%dページの内容をコピー\nして作った新しいページです。",
     "これは、%dページのないようをコピー\nしてつくったあたらしいページです。"},
    {MessageId::DiscardPage, "このページをすてます。本当にいいの？", "このページをすてます。ほんとうにいいの？"},
    {MessageId::CopyCannotCreateMyFolder, "自分のフォルダが作れないのでコピーできません。\n(%s)",
     "じぶんのフォルダがつくれないのでコピーできません。\n(%s)"},
    {MessageId::CopyMyFolderMissing, "自分のフォルダがないのでコピーできません。\n(%s)",
     "じぶんのフォルダがないのでコピーできません。\n(%s)"},
    {MessageId::EnterFileName, "ファイル名を入れてください。", "ファイルめいを入れてください。"},
    {MessageId::CannotCreateFolder, "新しいフォルダが作れません。アクセス権等を確認してください\n(%s)",
     "あたらしいフォルダが作れません。アクセス権とうをかくにんしてください\n(%s)"},
    {MessageId::NoFreeName, "もうあいた名前がありません。フォルダを整理してください。",
     "もうあいたなまえがありません。フォルダをせいりしてください。"},
    {MessageId::CannotCopyAs, "%sを\n%sという名前で\nコピーできませんでした。ファイルを確認して下さい。",
     "%sを\n%sというなまえで\nコピーできませんでした。ファイルをかくにんして下さい。"},
    {MessageId::CopiedAs, "%sを\n%sという名前で入れました。", "%sを\n%sというなまえで入れました。"},
    {MessageId::DeleteSharedFile,
     "このファイルを消します。\nでも、そうすると他の人もこれを使えなくなるよ。\n本当にいいの？",
     "このファイルをけします。\nでも、そうするとほかの人もこれをつかえなくなるよ。\nほんとうにいいの？"},
    {MessageId::DeleteFile, "このファイルを消します。本当にいいの？", "このファイルをけします。ほんとうにいいの？"},
    {MessageId::DeleteSharedFolder,
     "このフォルダを消します。\nでも、そうすると他の人もこれを使えなくなるよ。\n本当にいいの？",
     "このフォルダをけします。\nでも、そうするとほかの人もこれをつかえなくなるよ。\nほんとうにいいの？"},
    {MessageId::DeleteFolder, "このフォルダを消します。本当にいいの？", "このフォルダをけします。ほんとうにいいの？"},
    {MessageId::CannotCreateBackupFolder, "バックアップフォルダが作れないので削除できません。\n(%s)",
     "バックアップフォルダがつくれないのでさくじょできません。\n(%s)"},
    {MessageId::CannotDeleteInFolder,
     "フォルダの中のファイルを削除できませんでした。\n"
     "この問題を解決するには、以下の文章をメモに取り、\n"
     "管理者に見せて下さい。\n\n"
     "コンピュータから管理者へ\n"
     "%sのフォルダの中のファイルを削除できませんでした。\n"
     "フォルダのアクセス権の設定を変更して、\n"
     "ファイルを削除できるようにしてあげてください。"},
    {MessageId::FolderNotEmpty,
     "何かが入っているので、フォルダを消しませんでした。\n"
     "中のものを全部消してしまえば、フォルダを消せます。",
     "何かが入っているので、フォルダをけしませんでした。\n"
     "中のものをぜんぶけしてしまえば、フォルダをけせます。"},
    {MessageId::GiveUpTurnAfterMusic,
     "このページはバックの音楽終了後に次のページに\n"
     "ジャンプするようになっています。\n"
     "それをやめても、いい？",
     "このページはバックのおんがく終了後に次のページに\n"
     "ジャンプするようになっています。\n"
     "それをやめても、いい？"},
    {MessageId::ChooseItem, "項目を選択してください。", "こうもくをせんたくしてください。"},
    {MessageId::BadValue, "%s におかしな値が選ばれています。", "%s におかしな値がえらばれています。",
     "%s に不正な値が選択されています。"},
    {MessageId::CannotRunTool,
     "ツール名 ： %s\n"
     "ファイル名 ： %s\n\n"
     "を実行できませんでした。\n\n"
     "これらのファイルが存在するか確認してください。"},
    {MessageId::GraphPaperFolderUnset, "グラフ用紙フォルダが、指定されていませんので\nこの機能は使えません。",
     "グラフよう紙フォルダが、していされていませんので\nこの機のうはつかえません。"},
    {MessageId::GraphPaperFolderMissing, "グラフ用紙フォルダ(%s)\nが見つかりませんのでこの機能は使えません。",
     "グラフよう紙フォルダ(%s)\nがみつかりませんのでこの機のうはつかえません。"},
    {MessageId::GraphPaperAccessDenied, "%sの\nアクセス権が、許可されていません。",
     "%sの\nアクセス権が、きょかされていません。"},
    {MessageId::NoDiskInDrive, "ドライブ %s にディスクがありません。\nディスクをドライブ %s に入れてください。"},
    {MessageId::BackPictureReplacesDrawing,
     "バックの背景を変えると、今まであったバックの\n写真や絵がなくなります。それでも、いい？",
     "バックのはいけいをかえると、いままであったバックの\nしゃしんやえがなくなります。それでも、いい？",
     "バックの背景を変えると、今まであったバックの\n写真や絵がなくなります。それでも、いいですか？"},
    {MessageId::DragFolderItemFirst, "フォルダに入れたい絵や文字のはん囲を\nドラッグしてから、このメニューを選ぼう。",
     "フォルダに入れたい絵や文字のはんいを\nドラッグしてから、このメニューをえらぼう。",
     "フォルダに入れたい絵や文字の範囲を\nドラッグしてから、このメニューを選ぼう。"},
    {MessageId::CannotCreateFile, "ファイルの作成に失敗しました。", "ファイルをつくれませんでした。"},
    {MessageId::CopyOutOfMemory, "メモリが足りなかったので、コピーできません。\nファイルを確認してください。"},
    {MessageId::CopyCannotRead, "%s\nを読むことができなかったので、コピーできません。\nファイルを確認してください。"},
    {MessageId::CopyCannotWrite, "%s\nを書くことができなかったので、コピーできません。\nファイルを確認してください。"},
    {MessageId::CopiedUnderOtherName, "すでに同じ名前のファイルがあるので\n「%s」\nという名前で入れました。",
     "すでにおなじ名まえのファイルがあるので\n「%s」\nという名まえで入れました。"},
    {MessageId::CannotPastePicture, "絵を貼り付けることができませんでした。", "絵をはりつけることができませんでした。"},
    {MessageId::EnterTextFirst,
     "漢字が確定されていないか、文字が入っていません。\n文字を入れてからボタンをおしてください",
     "かん字を入れているさい中か、もじが入っていません。\nもじを入れてからボタンをおしてください"},
    {MessageId::EmptyMailReply, "何も書いていないので、このノートは返事として送れません。",
     "なにも書いていないので、このノートはへんじとしておくれません。"},
    {MessageId::EmptyBoardReply, "何も書いていないので、このノートは掲示できません。",
     "なにも書いていないので、このノートは掲示できません。"},
    {MessageId::EmptyChildInformation, "何も書いていないので、このノートは子情報にできません。",
     "なにも書いていないので、このノートは子情報にできません。"},
    {MessageId::NothingWritten, "何も書いていないので、\nディスクに書かずに終わります。",
     "なにも書いていないので、\nディスクに書かずにおわります。"},
    {MessageId::FinishMailReply, "書くのを終わります。返事をメールで送る？",
     "書くのをおわります。へんじをメールでおくる？"},
    {MessageId::FinishBoardReply, "書くのを終わります。返事を掲示する？", "書くのをおわります。へんじを掲示する？"},
    {MessageId::FinishChildInformation, "書くのを終わります。情報を子情報で加える？",
     "書くのをおわります。じょうほうを子情報でくわえる？"},
    {MessageId::FinishWriting, "書くのを終わります。本当にいいの？", "書くのをおわります。ほんとうにいいの？"},
    {MessageId::FinishThanksMail, "掲示しないで、お礼･ｱﾝｹｰﾄの回答をメールで送る？",
     "掲示しないで、お礼･ｱﾝｹｰﾄの回答をメールでおくる？"},
    {MessageId::NoPageInformation, "ページ情報がなくなっています。", "ページじょうほうがなくなっています。"},
    {MessageId::PageFileMissing, "%dページのワークファイルが消えています。\nもう一度書いてください",
     "%dページのワークファイルがきえています。\nもう一度書いてください"},
    {MessageId::TextPastPageEdge,
     "%dページの、ページからはみ出した文は、ノートに入りません。\nこのまま終わっていいの？",
     "%dページの、ページからはみだした文は、ノートに入りません。\nこのままおわっていいの？"},
    {MessageId::PartlyWritten, "(%s)に%d／%d迄しか書けませんでした。", "(%s)に%d／%dまでしか書けませんでした。"},
    {MessageId::KeptOnThisComputer,
     "このノートをサーバに保存しようとしたのですが、ネットワークの状態が悪く保存に失敗しました。そのため、この後に現れ"
     "るノートの一覧画面には、このノートは表示されません。\n"
     "でも、安心して下さい。ノートは、なくなってしまうわけでなく、コンピュータの中に大切に保管されるからです。\n"
     "次のことを試してみて下さい。ノートを復活させ、ノートの一覧に入れることができます。\n\n"
     "①ノートの一覧画面で、［Ctrl］キーを押しながら、「その他」ボタンを押す。\n"
     "②「保存する」というボタンがあるので、それをクリックする。"},
    {MessageId::EndWithoutSaving, "ディスクに書かずに終わります。本当にいいの？",
     "ディスクに書かずにおわります。ほんとうにいいの？"},
    {MessageId::EndWithoutDoingAnything, "なにもしないで終わります。本当にいいの？",
     "なにもしないでおわります。ほんとうにいいの？"},
    {MessageId::NoteNotAccessible,
     "この子が選んだノートは、読み出しと書き込みの\n"
     "許可がされていません。ファイルのアクセス権や\n"
     "ファイル属性を確認して下さい。"},
    {MessageId::CannotEmbedFile, "このファイルを画面にはり付けることはできませんでした。",
     "このファイルを画面にはりつけることはできませんでした。",
     "このファイルを画面に貼り付けることはできませんでした。"},
    {MessageId::Vertical, "たてがき", nullptr, "縦書き"},
    {MessageId::ChooseFont, "フォントをえらぼう", nullptr, "フォントを選ぼう"},
    {MessageId::Horizontal, "よこがき", nullptr, "横書き"},
    {MessageId::TipOtherColoursOnCancel, "[Ctrl]キーをおしながらやめるボタンをクリックすると\n他の色が選べるよ",
     "[Ctrl]キーをおしながらやめるボタンをクリックすると\n他の色がえらべるよ"},
    {MessageId::TipTurnStamp, "[Ctrl]を押しながら［決めた］を押すと\n絵を回転できるよ",
     "[Ctrl]をおしながら［決めた］をおすと\n絵をかいてんできるよ"},
    {MessageId::TipInsertBefore, "[Ctrl]キーを押しながら[はい]を選ぶと\nこのページの前に入るよ",
     "[Ctrl]キーをおしながら[はい]をえらぶと\nこのページの前に入るよ"},
    {MessageId::TipOtherColoursOnHide, "[Ctrl]キーを押しながらかくそうボタンをクリックすると\n他の色が選べるよ",
     "[Ctrl]キーをおしながらかくそうボタンをクリックすると\n他の色がえらべるよ"},
    {MessageId::TipSelectPartOfDrawing,
     "もし、絵のどこかの部分をフォルダに入れたいのであれば、\n"
     "□（点線のもの）で、その部分を選んでから、\n"
     "このメニューを選ぼう",
     "もし、絵のどこかの部分をフォルダに入れたいのであれば、\n"
     "□（点線のもの）で、その部分をえらんでから、\n"
     "このメニューをえらぼう"},
    {MessageId::TipEmbedVideo, "[Ctrl]キーを押しながら[決めた]を選ぶと\nビデオを画面にはりつけられるよ",
     "[Ctrl]キーをおしながら[決めた]をえらぶと\nビデオを画面にはりつけられるよ",
     "[Ctrl]キーを押しながら[決めた]を選ぶと\nビデオを画面に貼り付けられるよ"},
};

}  // namespace

void CMessageCatalog::SetLevel(int level) {
    if (level >= static_cast<int>(WordingLevel::Hiragana) && level <= static_cast<int>(WordingLevel::Adult)) {
        m_level = static_cast<WordingLevel>(level);
    }
}

Sjis CMessageCatalog::GetText(MessageId id) const {
    const Row* row = std::ranges::find(kRows, id, &Row::id);
    if (row == std::end(kRows)) {
        return {};
    }
    const char* text = row->elementary;
    if (m_level == WordingLevel::Hiragana && row->hiragana) {
        text = row->hiragana;
    } else if (m_level == WordingLevel::Adult && row->adult) {
        text = row->adult;
    }
    return Sjis::FromUtf8(text);
}

Sjis CMessageCatalog::Caption() const {
    return m_level == WordingLevel::Adult ? Sjis("確認") : Sjis("確認（かくにん）");
}

}  // namespace kuralim
