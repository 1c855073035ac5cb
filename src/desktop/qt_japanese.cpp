#include "desktop/qt_japanese.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <array>
#include <string_view>

namespace kuralim::desktop {
namespace {

struct Text {
    std::string_view english;
    const char* japanese;
};

/// By Qt's own English, whatever part of Qt's printing shows it: the same words mean the same there.
constexpr auto kTexts = std::to_array<Text>({
    {"Double Sided Printing", "両面印刷"},
    {"Off", "しない"},
    {"Long side binding", "長辺とじ"},
    {"Short side binding", "短辺とじ"},
    {"Pages", "ページ指定"},
    {"Specify pages or ranges separated by commas. Ranges are specified by two numbers separated by a hyphen. E.g: "
     "3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
     "印刷するページを「,」で区切って書きます。続くページは、はじめと終わりの番号を「-」でつなぎます。"
     "たとえば 3,5-7,9 なら、3、5、6、7、9 ページを印刷します。"},
    {"Invalid Pages Definition", "ページの指定がまちがっています"},
    {"%1 does not follow the correct syntax. Please use ',' to separate ranges and pages, '-' to define ranges and "
     "make sure ranges do not intersect with each other.",
     "%1 は書き方がまちがっています。ページは「,」で区切り、続くページは「-」でつないで、同じページを二度書かない"
     "ようにしてください。"},
    {"Options 'Pages Per Sheet' and 'Page Set' cannot be used together.\nPlease turn one of those options off.",
     "「シートごとのページ数」と「ページセット」は、いっしょには使えません。\nどちらかをやめてください。"},
    {"Advanced", "詳細設定"},
    {"There are conflicts in some options. Please fix them.", "いっしょには選べない設定があります。直してください。"},
    {"Duplex Settings Conflicts", "両面印刷の設定"},
    {"There are conflicts in duplex settings. Do you want to fix them?",
     "両面印刷の設定に、いっしょには選べないものがあります。直しますか？"},
    {"Advanced Option Conflicts", "詳細設定"},
    {"There are conflicts in some advanced options. Do you want to fix them?",
     "詳細設定に、いっしょには選べないものがあります。直しますか？"},
    {"Page Setup Conflicts", "用紙の設定"},
    {"There are conflicts in page setup options. Do you want to fix them?",
     "用紙の設定に、いっしょには選べないものがあります。直しますか？"},
});

class PrintSetupTexts : public QTranslator {
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char*, const char* source, const char*, int) const override {
        if (source == nullptr) {
            return {};
        }
        for (const Text& text : kTexts) {
            if (text.english == source) {
                return QString::fromUtf8(text.japanese);
            }
        }
        return {};
    }
};

}  // namespace

void InstallQtJapanese() {
    auto* catalogue = new QTranslator(qApp);
    if (catalogue->load("qtbase_ja", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(catalogue);
    }
    // Consulted before the one installed earlier.
    QCoreApplication::installTranslator(new PrintSetupTexts(qApp));
}

}  // namespace kuralim::desktop
