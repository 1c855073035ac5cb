#include "devices/print_login_box.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <tuple>

#include "desktop/look.h"
#include "desktop/mascot_box.h"

namespace kuralim::desktop {
namespace {

struct LoginTexts {
    const char* caption;
    const char* ask;
    const char* refused;
    const char* user;
    const char* password;
    const char* answer;
    const char* decline;
};

constexpr LoginTexts kKanji{
    .caption = "ﾌﾟﾘﾝﾀのﾊﾟｽﾜｰﾄﾞ",
    .ask = "ﾌﾟﾘﾝﾀ「%1」で印刷するには、ﾕｰｻﾞｰ名とﾊﾟｽﾜｰﾄﾞが必要です。",
    .refused = "ﾕｰｻﾞｰ名かﾊﾟｽﾜｰﾄﾞがちがいます。\nﾌﾟﾘﾝﾀ「%1」で印刷するには、もう一度入れてください。",
    .user = "ﾕｰｻﾞｰ名",
    .password = "ﾊﾟｽﾜｰﾄﾞ",
    .answer = "決めた",
    .decline = "やめる",
};

constexpr LoginTexts kKana{
    .caption = "ﾌﾟﾘﾝﾀのﾊﾟｽﾜｰﾄﾞ",
    .ask = "ﾌﾟﾘﾝﾀ「%1」で いんさつするには、なまえと ﾊﾟｽﾜｰﾄﾞが いります。",
    .refused = "なまえか ﾊﾟｽﾜｰﾄﾞが ちがいます。\nﾌﾟﾘﾝﾀ「%1」で いんさつするには、もういちど いれてください。",
    .user = "なまえ",
    .password = "ﾊﾟｽﾜｰﾄﾞ",
    .answer = "きめた",
    .decline = "やめる",
};

PrintWording wordingOfTheBox = PrintWording::Kanji;

}  // namespace

void WordPrintLoginIn(PrintWording wording) {
    wordingOfTheBox = wording;
}

void AskPrintServerLoginsInTheBox() {
    AskPrintServerLoginsWith([](const std::string& queue, const std::string& user, bool again) {
        QWidget* parent = QApplication::activeModalWidget();
        return AskPrintServerLogin(parent != nullptr ? parent : QApplication::activeWindow(), queue, user, again,
                                   wordingOfTheBox);
    });
}

std::optional<PrintServerLogin> AskPrintServerLogin(QWidget* parent, const std::string& queue, const std::string& user,
                                                    bool again, PrintWording wording) {
    const LoginTexts& texts = wording == PrintWording::Kana ? kKana : kKanji;
    MascotBox box(parent, texts.caption, QString(again ? texts.refused : texts.ask).arg(QString::fromStdString(queue)));
    box.SetPicture("mascot/ask");
    auto* fields = new QWidget;
    auto* form = new QFormLayout(fields);
    form->setContentsMargins({});
    auto* name = new QLineEdit(QString::fromStdString(user));
    name->setAccessibleName(texts.user);
    auto* password = new QLineEdit;
    password->setAccessibleName(texts.password);
    password->setEchoMode(QLineEdit::Password);
    form->addRow(texts.user, name);
    form->addRow(texts.password, password);
    box.AddWidget(fields);
    for (const auto& [text, result, picture] :
         {std::tuple(texts.answer, kBoxOk, "common/ok"), std::tuple(texts.decline, kBoxCancel, "common/cancel")}) {
        box.AddButton(text, result)->setIcon(PictureIcon(picture));
    }
    (name->text().isEmpty() ? name : password)->setFocus();
    if (box.Run() != kBoxOk) {
        return std::nullopt;
    }
    return PrintServerLogin{.user = name->text().toStdString(), .password = password->text().toStdString()};
}

}  // namespace kuralim::desktop
