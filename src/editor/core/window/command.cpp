#include "editor/core/window/command.h"

#include <algorithm>
#include <span>

namespace kuralim::editor {
namespace {

struct Texts {
    Command command;
    const char* hiragana;
    const char* elementary = nullptr;  ///< Null: as in hiragana.
    const char* adult = nullptr;       ///< Null: as at the elementary level.
};

using enum Command;

constexpr Texts kTexts[] = {
    {Write, "ぶんをかこう", "文を書こう"},
    {Draw, "えをかこう", "絵をかこう"},
    {Read, "よもう", "読もう"},
    {Undo, "もとにもどす", "元にもどす", "元に戻す"},
    {NewPage, "あたらしいページ", "新しいページ"},
    {DiscardPage, "ページをすてよう", nullptr, "ページを棄てよう"},
    {PreviousPage, "まえページへ", "前ページへ"},
    {NextPage, "つぎページへ", "次ページへ"},
    {End, "おわり", "終わり", "終了"},
    {SelectAll, "ぜんぶえらぼう", "全部えらぼう", "すべて選ぼう"},

    {SizeMenu, "もじのおおきさ", "文字の大きさ"},
    {SizeNormal, "ふつう"},
    {SizeSlightlyLarge, "すこしおおきい", "少し大きい"},
    {SizeLarge, "おおきい", "大きい"},
    {SizeVeryLarge, "すごくおおきい", "すごく大きい"},
    {SymbolPalette, "きごうパレット", "記号パレット"},

    {StyleMenu, "もじのかざり", "文字のかざり", "文字の飾り"},
    {StyleNormal, "ふつう"},
    {StyleBold, "ふとじ", "太字"},
    {StyleItalic, "ななめ", nullptr, "斜体"},
    {StyleBoldItalic, "ふとじでななめ", "太字でななめ", "太字で斜体"},
    {TextColour, "もじのいろ", "文字の色"},

    {CopyMenu, "コピー・いどう", "コピー・移動"},
    {Cut, "これをクリップボードへうつそう", nullptr, "これをクリップボードへ移そう"},
    {Copy, "このコピーをクリップボードへうつそう", nullptr, "このコピーをクリップボードへ移そう"},
    {ViewClipboard, "クリップボードのないようをみよう", "クリップボードの内容を見よう"},
    {Paste, "クリップボードのないようをはりつけよう", "クリップボードの内容をはりつけよう",
     "クリップボードの内容を貼り付けよう"},

    {JumpMenu, "ジャンプ"},
    {AttachJump, "ジャンプボタンをつけよう", nullptr, "ジャンプボタンを付けよう"},
    {RemoveJump, "ジャンプボタンをとろう", "ジャンプボタンを取ろう"},
    {JumpColour, "ジャンプボタンのいろをかえよう", "ジャンプボタンの色をかえよう", "ジャンプボタンの色を変えよう"},
    {ChangePage, "ページをかえよう", nullptr, "ページを変えよう"},
    {HideJumpTargets, "ジャンプさきをひょうじしないようにする", "ジャンプ先を表示しないようにする"},

    {MediaMenu, "マルチメディア"},
    {BackgroundPicture, "バックにえ・しゃしんをならべよう", "バックに絵・写真を並べよう"},
    {BackgroundMusic, "バックにおんがくをいれよう", "バックに音楽を入れよう"},
    {InsertText, "ぶんをいれよう", "文を入れよう"},
    {InsertPicture, "え・しゃしんをいれよう", "絵・写真を入れよう"},
    {InsertSound, "おとボタンをいれよう", "音ボタンを入れよう"},
    {InsertVideo, "ビデオをいれよう", "ビデオを入れよう"},
    {InsertObject, "そのたボタンをいれよう", "その他ボタンを入れよう"},

    {FolderMenu, "フォルダ"},
    {PutInMyFolder, "このコピーをじぶんのフォルダにいれよう", "このコピーを自分のフォルダに入れよう"},
    {PutInSharedFolder, "このコピーをみんなのフォルダにいれよう", "このコピーをみんなのフォルダに入れよう"},
    {OrganiseMyFolder, "じぶんのフォルダをせいりしよう", "自分のフォルダを整理しよう"},
    {OrganiseSharedFolder, "みんなのフォルダをせいりしよう", "みんなのフォルダを整理しよう"},

    {OtherMenu, "そのた", "その他"},
    {NoteTitle, "ノートのだいめいをかえよう", "ノートの題名を変えよう"},
    {BackgroundColour, "バックのいろ", "バックの色"},
    {StandardTextColour, "もじのひょうじゅんしょく", "文字の標準色"},
    {AddNote, "ほかのノート・メールをくわえる", "他のノート・メールを加える"},
    {PageOrder, "ページのならびかえ", nullptr, "ページの並びかえ"},
    {VerticalWriting, "たてがき", nullptr, "縦書き"},

    {ToolsMenu, "どうぐをえらぼう", "道具をえらぼう", "道具を選ぼう"},
    {ColourPalette, "いろパレットをだそう", "色パレットを出そう"},
    {LineWidth, "ふとさをえらぼう", "太さをえらぼう", "太さを選ぼう"},
    {EraserSize, "けしゴムをえらぼう", "消しゴムをえらぼう", "消しゴムを選ぼう"},
    {Arrow, "やじるしをえらぼう", "矢印をえらぼう", "矢印を選ぼう"},
    {ScaleLine, "せんのめもりをえらぼう", "線の目もりをえらぼう", "線の目盛りを選ぼう"},
    {Spray, "スプレーをえらぼう", nullptr, "スプレーを選ぼう"},
    {ToolPaletteMenu, "どうぐパレットをうごかそう", "道具パレットを動かそう"},
    {ToolPaletteUpperRight, "みぎうえに", "右上に"},
    {ToolPaletteLowerRight, "みぎしたに", "右下に"},
    {ToolPaletteUpperLeft, "ひだりうえに", "左上に"},
    {ToolPaletteLowerLeft, "ひだりしたに", "左下に"},
    {ColourPaletteMenu, "いろパレットをうごかそう", "色パレットを動かそう"},
    {ColourPaletteUpperRight, "みぎうえに", "右上に"},
    {ColourPaletteLowerRight, "みぎしたに", "右下に"},
    {ColourPaletteUpperLeft, "ひだりうえに", "左上に"},
    {ColourPaletteLowerLeft, "ひだりしたに", "左下に"},
};

constexpr Texts kSwitchedTexts[] = {
    {BackgroundMusic, "バックのおんがくをなくそう", "バックの音楽をなくそう"},
    {VerticalWriting, "よこがき", nullptr, "横書き"},
    {ColourPalette, "いろパレットをかくそう", "色パレットをかくそう"},
};

}  // namespace

WordingLevel MenuLevel(const Environment& environment) {
    const WordingLevel level = environment.settings.Level;
    return environment.desk.AtStart().config.menuDispChange ? level : std::max(level, WordingLevel::Elementary);
}

QString CommandText(Command command, WordingLevel level, bool switched) {
    const std::span<const Texts> table = switched ? std::span<const Texts>(kSwitchedTexts) : kTexts;
    const auto texts = std::ranges::find(table, command, &Texts::command);
    if (texts == table.end()) {
        return {};
    }
    if (level == WordingLevel::Adult && texts->adult) {
        return texts->adult;
    }
    return level != WordingLevel::Hiragana && texts->elementary ? texts->elementary : texts->hiragana;
}

}  // namespace kuralim::editor
