#include "client/shell/boxes/sticker_dialog.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>

#include "desktop/look.h"
#include "pictures/qt_text.h"

namespace kuralim::client {

QString StickerPicture(int sticker) {
    return QString("stickers/sticker%1").arg(sticker);
}

CStickerDlg::CStickerDlg(QWidget* parent, int sticker, const StickerTexts& texts)
    : QDialog(parent), m_choices(new QButtonGroup(this)) {
    setWindowTitle("シールをはろう");
    setMinimumWidth(380);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(desktop::PictureLabel("stickers/sheet", {56, 56}));
    top->addWidget(desktop::TextLabel("どのシールを\nはりますか？", desktop::TextRole::Heading), 1);
    layout->addLayout(top);

    const auto addChoice = [&](int number, const QString& text) {
        auto* choice = new QRadioButton(QString(text).replace("&", "&&"));
        choice->setAccessibleName(text.isEmpty() ? QString("シール%1").arg(number) : text);
        choice->setChecked(number == sticker);
        m_choices->addButton(choice, number);
        layout->addWidget(choice);
        return choice;
    };
    constexpr QSize kStickerSize{40, 40};
    for (int number = kLastSticker; number >= kFirstSticker; --number) {
        QRadioButton* choice = addChoice(number, ToQt(texts.at(number - 1)));
        choice->setIcon(desktop::PictureIcon(StickerPicture(number)));
        choice->setIconSize(kStickerSize);
    }
    // An empty picture keeps its words in line with those of the stickers.
    QPixmap none(kStickerSize);
    none.fill(Qt::transparent);
    QRadioButton* remove = addChoice(kNoSticker, "はずす");
    remove->setIcon(QIcon(none));
    remove->setIconSize(kStickerSize);
    desktop::AddDialogButtons(*this, *layout, "決めた");
}

std::optional<int> CStickerDlg::Ask() {
    return exec() == Accepted ? std::optional(m_choices->checkedId()) : std::nullopt;
}

}  // namespace kuralim::client
