#include "client/drawing/drawing_bar.h"

#include <QBoxLayout>
#include <QMenu>

#include "client/drawing/paint_editor.h"
#include "desktop/clipboard.h"
#include "desktop/look.h"

namespace kuralim::client {
namespace {

using choosers::FolderKind;
using paint::Corner;
using paint::CPaintCanvas;

void AddCornerMenu(QMenu& menu, const QString& title, const std::function<void(Corner)>& move) {
    constexpr std::pair<const char*, Corner> kCorners[] = {{"右上に", Corner::UpperRight},
                                                           {"右下に", Corner::LowerRight},
                                                           {"左上に", Corner::UpperLeft},
                                                           {"左下に", Corner::LowerLeft}};
    QMenu* corners = menu.addMenu(title);
    for (const auto& [text, corner] : kCorners) {
        corners->addAction(text, std::bind(move, corner));
    }
}

}  // namespace

DrawingBar::DrawingBar(CPaintEditor& board)
    : m_board(board),
      m_row(new QHBoxLayout(this)),
      m_fit(*m_row),
      m_undo(AddButton("元にもどす", "common/undo", "元にもどす")) {
    m_row->setContentsMargins({});
    connect(m_undo, &QPushButton::clicked, [&board] { board.Tools().Undo(); });
    FillToolMenu(AddMenuButton("道具", "editor/tools", "道具をえらぼう"));
    FillClipboardMenu(AddMenuButton("クリップボード", "common/paste", "コピー・い動"));
    FillFolderMenu(AddMenuButton("フォルダ", "common/folder", "フォルダ"));
    QMenu& other = AddMenuButton("その他", "common/picture", "その他");
    other.addAction("バックに絵・写真を入れよう", [&board] { board.SetBackgroundPicture(); });
    other.addAction("バックを全部消してしまおう", [&board] { board.ClearBackground(); });
    m_row->addStretch();
    connect(AddButton("終わり", "common/finish", {}), &QPushButton::clicked, [&board] { board.FinishDrawing(); });
}

void DrawingBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_fit.Fit(width());
}

void DrawingBar::EnableUndoButton(bool enabled) {
    m_undo->setEnabled(enabled);
}

void DrawingBar::SetColorPaletteShown(bool shown) {
    m_colorPalette->setText(shown ? "色パレットをかくそう" : "色パレットを出そう");
}

QPushButton* DrawingBar::AddButton(const QString& text, const QString& picture, const QString& tip) {
    auto* button = new desktop::PictureButton(text, picture);
    button->setToolTip(tip);
    // A click leaves the keys with the picture, where they move what floats.
    button->setFocusPolicy(Qt::TabFocus);
    m_row->addWidget(button);
    m_fit.Add(button);
    return button;
}

QMenu& DrawingBar::AddMenuButton(const QString& text, const QString& picture, const QString& tip) {
    QPushButton* button = AddButton(text, picture, tip);
    auto* menu = new QMenu(button);
    connect(button, &QPushButton::clicked, menu,
            [=] { menu->popup(button->mapToGlobal(button->rect().bottomLeft())); });
    return *menu;
}

void DrawingBar::FillToolMenu(QMenu& menu) {
    CPaintCanvas& tools = m_board.Tools();
    m_colorPalette = menu.addAction("色パレットを出そう", [&tools] { tools.ToggleColorPalette(); });
    menu.addSeparator();
    menu.addAction("太さをえらぼう", [&tools] { tools.ChooseLineWidth(); });
    menu.addAction("消しゴムをえらぼう", [&tools] { tools.ChooseEraserSize(); });
    menu.addAction("矢印をえらぼう", [&tools] { tools.ChooseArrow(); });
    menu.addAction("線のめもりをえらぼう", [&tools] { tools.ChooseScaleLine(); });
    menu.addAction("スプレーをえらぼう", [&tools] { tools.ChooseSpray(); });
    menu.addSeparator();
    AddCornerMenu(menu, "道具パレットを動かそう", [&tools](Corner corner) {
        tools.ShowToolPalette();
        tools.MoveToolPalette(corner);
    });
    AddCornerMenu(menu, "色パレットを動かそう", [&tools](Corner corner) {
        tools.ShowColorPalette(true);
        tools.MoveColorPalette(corner);
    });
}

void DrawingBar::FillClipboardMenu(QMenu& menu) {
    CPaintCanvas& tools = m_board.Tools();
    menu.addAction("これをクリップボードへうつそう", [&tools] { tools.CutToClipboard(); });
    menu.addAction("このコピーをクリップボードへうつそう", [&tools] { tools.CopyToClipboard(); });
    QAction* view = menu.addAction("クリップボードの内容を見よう", [this] { m_board.ViewClipboard(); });
    QAction* paste = menu.addAction("クリップボードの内容をはりつけよう", [&tools] { tools.PasteFromClipboard(); });
    connect(&menu, &QMenu::aboutToShow, [=] {
        const bool usable = desktop::ClipboardHasPicture() || desktop::ClipboardHasMetafile();
        view->setEnabled(usable);
        paste->setEnabled(usable);
    });
}

void DrawingBar::FillFolderMenu(QMenu& menu) {
    menu.addAction("このコピーを自分のフォルダに入れよう", [this] { m_board.CopyToFolder(FolderKind::Mine); });
    menu.addAction("このコピーをみんなのフォルダに入れよう", [this] { m_board.CopyToFolder(FolderKind::Everyone); });
    menu.addSeparator();
    menu.addAction("自分のフォルダを整理しよう", [this] { m_board.OrganizeFolder(FolderKind::Mine); });
    menu.addAction("みんなのフォルダを整理しよう", [this] { m_board.OrganizeFolder(FolderKind::Everyone); });
}

}  // namespace kuralim::client
