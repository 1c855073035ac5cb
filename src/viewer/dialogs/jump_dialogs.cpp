#include "viewer/dialogs/jump_dialogs.h"

#include <QBoxLayout>
#include <QLabel>
#include <algorithm>

#include "desktop/entry_field.h"
#include "desktop/look.h"
#include "pictures/qt_text.h"
#include "viewer/dialogs/message_boxes.h"

namespace kuralim::viewer {
namespace {

constexpr int kMostDigits = 3;
constexpr int kNumberFieldWidth = 64;
/// A step that reaches either end from any number.
constexpr int kAllTheWay = 10'000;

}  // namespace

JumpDialog::JumpDialog(QWidget* parent) : QDialog(parent), m_layout(new QVBoxLayout(this)) {
    setWindowTitle("どのページにジャンプする？");
    m_layout->setSizeConstraint(QLayout::SetFixedSize);
    m_layout->setSpacing(12);
}

void JumpDialog::AddButtons(bool canStepBack, ButtonPlace place) {
    const desktop::DialogButtons buttons = place == ButtonPlace::AboveStrip
                                               ? desktop::AddDialogButtonsAboveStrip(*this, *m_layout, "次へ")
                                               : desktop::AddDialogButtons(*this, *m_layout, "次へ");
    if (canStepBack) {
        auto* back = new desktop::PictureButton("ｼﾞｬﾝﾌﾟ前のﾍﾟｰｼﾞへ", "common/back");
        connect(back, &QPushButton::clicked, this, [this] { done(kStepBack); });
        if (place == ButtonPlace::AboveStrip) {
            constexpr int kGapBeforeNext = 64;
            buttons.row->insertSpacing(1, kGapBeforeNext);
            buttons.row->insertWidget(1, back);
        } else {
            buttons.row->insertWidget(0, back);
        }
    }
}

CPageJumpDlg::CPageJumpDlg(QWidget* parent, const CMessageCatalog& messages, int currentPage, int pageCount,
                           bool canStepBack)
    : JumpDialog(parent),
      m_messages(messages),
      m_currentPage(currentPage),
      m_pageCount(pageCount),
      m_number(new desktop::EntryField("ページ")) {
    m_number->setMaxLength(kMostDigits);
    m_number->setFixedWidth(kNumberFieldWidth);
    m_number->setAlignment(Qt::AlignCenter);
    m_number->setInputMethodHints(Qt::ImhDigitsOnly);

    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(MakeStepButton("|<", "common/first", -kAllTheWay));
    row->addWidget(MakeStepButton("≪", "common/arrow_left", -1));
    row->addWidget(m_number);
    row->addWidget(new QLabel(QString("/ %1ページ").arg(pageCount)));
    row->addWidget(MakeStepButton("≫", "common/arrow_right", 1));
    row->addWidget(MakeStepButton(">|", "common/last", kAllTheWay));
    row->addStretch();
    m_layout->addLayout(row);
    AddButtons(canStepBack, ButtonPlace::Below);
    SetNumber(currentPage + 1);
}

void CPageJumpDlg::accept() {
    if (Number() >= 1 && Number() <= m_pageCount) {
        JumpDialog::accept();
        return;
    }
    CKidMessageDlg(this, m_messages, Message::BadPageNumber).Run();
    SetNumber(m_currentPage + 1);
}

int CPageJumpDlg::Number() const {
    // Children often type with the input method open, which gives full-width digits.
    return ToSjis(m_number->text().normalized(QString::NormalizationForm_KC)).ToInt();
}

void CPageJumpDlg::SetNumber(int number) {
    m_number->setText(QString::number(number));
    m_number->selectAll();
    m_number->setFocus();
}

QWidget* CPageJumpDlg::MakeStepButton(const QString& name, const QString& picture, int step) {
    auto* button = new desktop::PictureButton(name, picture, desktop::PictureButton::Layout::PictureOnly);
    button->setToolTip({});
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this,
            [this, step] { m_number->setText(QString::number(std::clamp(Number() + step, 1, m_pageCount))); });
    return button;
}

CJumpListDlg::CJumpListDlg(QWidget* parent, PageThumbnails& thumbnails, int currentPage, bool large, bool canStepBack)
    : JumpDialog(parent), m_strip(new CPageThumbnailStrip(thumbnails, large)) {
    m_layout->addWidget(m_strip);
    AddButtons(canStepBack, ButtonPlace::AboveStrip);
    m_strip->setCurrentIndex(thumbnails.index(currentPage));
    m_strip->setFocus();
    connect(m_strip, &QListView::doubleClicked, this, &QDialog::accept);
}

void CJumpListDlg::showEvent(QShowEvent* event) {
    JumpDialog::showEvent(event);
    m_strip->scrollTo(m_strip->currentIndex());
}

}  // namespace kuralim::viewer
