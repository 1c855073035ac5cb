#include "client/drawing/client_wording.h"

#include <algorithm>

#include "formats/message_catalog.h"

namespace kuralim::client {
namespace {

Sjis InHiragana(MessageId id) {
    return CMessageCatalog(WordingLevel::Hiragana).Text(id);
}

}  // namespace

WordingLevel ClientWording::Level() const {
    return static_cast<WordingLevel>(std::clamp(m_school, 0, static_cast<int>(WordingLevel::Adult)));
}

Sjis ClientWording::Text(MessageId id) const {
    Sjis usual = CMessageCatalog(WordingLevel::Elementary).Text(id);
    switch (id) {
    case MessageId::MyFolderMissing:
    case MessageId::SharedFolderMissing:
    case MessageId::PathMissing:
    case MessageId::TipTurnStamp: return InHiragana(id);
    case MessageId::CannotCreateMyFolder: return m_use == Use::Organizer ? usual : InHiragana(id);
    case MessageId::CopyMyFolderMissing: return m_use == Use::Organizer ? usual : Text(MessageId::MyFolderMissing);
    case MessageId::CopyCannotCreateMyFolder:
        return m_use == Use::Organizer ? usual : Text(MessageId::CannotCreateMyFolder);
    case MessageId::TipSelectPartOfDrawing: return UsesKanji() ? usual : InHiragana(id);
    case MessageId::TipOtherColoursOnHide:
        return UsesKanji() ? usual : Sjis("[Ctrl]キーを押しながらかくそうボタンをクリックすると\n他の色がえらべるよ");
    default: return usual;
    }
}

Sjis ClientWording::FaultText(paint::OptionFault fault) const {
    using paint::OptionFault;
    switch (fault) {
    case OptionFault::NoLineWidth: return "線の太さがえらばれていません";
    case OptionFault::NoEraser: return "消しゴムの大きさがえらばれていません";
    case OptionFault::NoArrow: return "矢じるしの情報がせんたくされていません";
    case OptionFault::NoMarkKind: return "項目をせんたくしてください";
    case OptionFault::NoScale: return "目盛り線がせんたくされていません";
    case OptionFault::NoSpray: return "スプレーのタイプをせんたくしてください";
    case OptionFault::NoFont: return UsesKanji() ? Sjis("項目を選んでください。") : Sjis("項目をえらんでください。");
    case OptionFault::BadInterval: return "「幅」におかしな値が選ばれています";
    case OptionFault::BadLength: return "「長さ」におかしな値がえらばれています";
    }
    return {};
}

}  // namespace kuralim::client
