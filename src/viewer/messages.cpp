#include "viewer/messages.h"

namespace kuralim::viewer {

QString CMessageCatalog::GetText(Message message) const {
    switch (message) {
    case Message::NetworkTrouble:
        return Pick(
            "ネットワークの調子が悪くて、ノートを\n取り出せませんでした。\n"
            "１０までゆっくり数えてから、もう一度\nノートをえらんでごらん。",
            "ネットワークの調子が悪くて、ノートを\n取り出せませんでした。\n"
            "１０までゆっくり数えてから、もう一度\nノートを選んでごらん。",
            "ネットワークの調子が悪くて、ノートを\n取り出せませんでした。\n"
            "少し時間をおいてから、もう一度\nノートを選んでください。");
    case Message::NoSuchPage:
        return Pick("ジャンプしようとしたページが無いので\nジャンプできませんでした。",
                    "ジャンプ先のページが無いので\nジャンプできませんでした。",
                    "ジャンプ先の情報には指定されたページがありません。");
    case Message::NoSuchNote:
        return Pick("ジャンプしようとしたノートが無いので\nジャンプできませんでした。",
                    "ジャンプ先のページが無いので\nジャンプできませんでした。", "ジャンプ先の情報が見つかりません。");
    case Message::BadPageNumber:
        return Pick("そのページへはジャンプできません\nもう一度ページを入れてください。",
                    "そのページへはジャンプできません\nやり直してください。",
                    "指定したページへはジャンプできません\nやり直してください。");
    case Message::VideoNotShown:
        return Pick("このファイルを画面にはりつけることはできませんでした。",
                    "このファイルを画面にはり付けることはできませんでした。",
                    "このファイルを画面に貼り付けることはできませんでした。");
    }
    return {};
}

QString CMessageCatalog::BoxCaption() const {
    return Pick("確認（かくにん）", m_followsGrade ? "確認" : "確認（かくにん）", "確認");
}

QString CMessageCatalog::ToolTip(Command command, NoteKind kind) const {
    switch (command) {
    case Command::Author: return Pick("だれがかいたの？", "だれが書いたの？", "だれが書いたの？");
    case Command::Print: return Pick("いんさつしよう", "印刷（いんさつ）しよう", "印刷しよう");
    case Command::Copy: return "クリップボードにコピー";
    case Command::Reply:
        if (kind == NoteKind::Database) {
            return Pick("こじょうほうをかこう", "子情報を書こう", "子情報を書こう");
        }
        return kind == NoteKind::Own ? QString() : Pick("へんじをかこう", "へんじを書こう", "返事を書こう");
    case Command::Jump: return "ジャンプ";
    case Command::PreviousPage: return Pick("まえのページへ", "前のページへ", "前のページへ");
    case Command::NextPage: return Pick("つぎのページへ", "次のページへ", "次のページへ");
    case Command::End: return Pick("おわり", "終わり", m_followsGrade ? "終了" : "終わり");
    default: return {};
    }
}

QString CMessageCatalog::Pick(const char* hiragana, const char* elementary, const char* adult) const {
    if (m_level == WordingLevel::Adult) {
        return adult;
    }
    return InKana() ? hiragana : elementary;
}

}  // namespace kuralim::viewer
