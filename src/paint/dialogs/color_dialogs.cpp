#include "paint/dialogs/color_dialogs.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QLabel>

#include "desktop/look.h"
#include "desktop/screen_fit.h"
#include "formats/note/colours.h"
#include "paint/palettes/color_cells.h"
#include "pictures/qt_text.h"

namespace kuralim::paint {
namespace {

struct JumpColorTexts {
    const char* caption;
    const char* explanation;
};

JumpColorTexts TextsOf(CJumpColorDlg::Mode mode) {
    switch (mode) {
    case CJumpColorDlg::Mode::JumpButton: return {"ジャンプボタンの色", "ジャンプボタンになる文字の色を変えます。"};
    case CJumpColorDlg::Mode::StandardText:
        return {"文字のひょうじゅん色", "メニューで色を変えないときの文字の色を決めます。"};
    default: return {"文字の色", "えらばれた文字の色を変えます。"};
    }
}

}  // namespace

CJumpColorDlg::CJumpColorDlg(QWidget* parent, Mode mode, bool colorTips) : QDialog(parent) {
    std::vector<QWidget*> cells;
    for (int index = 0; index < kStandardColourCount; ++index) {
        const QString name = GetColorName(StandardColour(index).Bgr());
        auto* cell = new choosers::CColorCellButton(name);
        cell->SetStandardColor(index);
        cell->setToolTip(colorTips ? name : QString());
        connect(cell, &QAbstractButton::clicked, this, [this, index] {
            m_chosen = index;
            accept();
        });
        cells.push_back(cell);
    }
    auto* grid = new QWidget;
    ArrangeCells(*grid, cells);
    grid->setMinimumSize(240, 150);

    setWindowTitle(TextsOf(mode).caption);
    auto* explanation = new QLabel(TextsOf(mode).explanation);
    auto* cancel = new desktop::PictureButton("やめる", "common/cancel");
    // With no default button, Enter does nothing.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(explanation);
    layout->addWidget(desktop::TextLabel("どの色にする？", desktop::TextRole::Heading), 0, Qt::AlignCenter);
    layout->addWidget(grid);
    layout->addWidget(cancel, 0, Qt::AlignRight);
}

std::optional<int> CJumpColorDlg::Run() {
    exec();
    return m_chosen;
}

CBackColorDlg::CBackColorDlg(QWidget* parent, CColorTable& colors, const Wording& words)
    : QDialog(parent), m_colors(colors), m_cells(new ColorCells(colors)) {
    setWindowTitle("どの色をバックにする？");
    m_cells->setMinimumSize(280, 160);
    auto* current = new choosers::CColorCellButton("ﾊﾞｯｸの色");
    current->setFixedSize(56, 32);
    current->setFocusPolicy(Qt::NoFocus);
    current->setToolTip(ToQt(words.Text(MessageId::TipOtherColoursOnCancel)));
    m_cells->onColor = [current](pictures::Color color) { current->SetColor(color); };
    QLabel* bulb = desktop::PictureLabel("common/bulb", {24, 24});
    bulb->setToolTip(current->toolTip());

    auto* row = new QHBoxLayout;
    row->addWidget(bulb);
    row->addStretch();
    row->addWidget(new QLabel("ﾊﾞｯｸの色"));
    row->addWidget(current);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_cells);
    layout->addLayout(row);
    desktop::AddDialogButtons(*this, *layout, "決めた");
    layout->addWidget(&m_cells->Extras());
    // Enlarged, it grows downwards: the cells stay under the pointer.
    desktop::KeepTopAsItGrows(*this);
}

std::optional<pictures::Color> CBackColorDlg::Run(pictures::Color current) {
    m_cells->Choose(m_colors.FindColor(current).value_or(0));
    return exec() == Accepted ? std::optional(m_cells->CurrentColor()) : std::nullopt;
}

void CBackColorDlg::reject() {
    if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) {
        m_cells->Extras().show();
    } else {
        QDialog::reject();
    }
}

}  // namespace kuralim::paint
