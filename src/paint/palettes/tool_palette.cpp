#include "paint/palettes/tool_palette.h"

#include <QDialog>
#include <QGridLayout>
#include <QToolButton>

#include "desktop/look.h"
#include "paint/palettes/double_click.h"

namespace kuralim::paint {
namespace {

constexpr QSize kIconSize(28, 28);

struct ButtonFace {
    const char* picture;
    /// For primary and secondary schools, then for each wording level where MenuDispChange is on.
    std::array<const char*, 5> names;
};

// clang-format off
constexpr ButtonFace kToolFaces[kToolCount] = {
    {"common/pencil", {"えんぴつ", "えんぴつ", "えんぴつ", "えんぴつ", "えんぴつ"}},
    {"paint/eraser", {"消しゴム", "消しゴム", "けしゴム", "消しゴム", "消しゴム"}},
    {"paint/select_rectangle", {"せんたく", "選択", "せんたく", "せんたく", "選択"}},
    {"paint/line", {"直線", "直線", "ちょくせん", "直線", "直線"}},
    {"paint/rectangle", {"四角形", "四角形", "しかくけい", "四角形", "四角形"}},
    {"paint/rectangle_filled", {"ぬりつぶし\n四角形", "ぬりつぶし\n四角形", "ぬりつぶし\nしかくけい", "ぬりつぶし\n四角形",
                                "塗りつぶし\n四角形"}},
    {"paint/circle", {"円", "円", "えん", "円", "円"}},
    {"paint/circle_filled", {"ぬりつぶし\n円", "ぬりつぶし\n円", "ぬりつぶし\nえん", "ぬりつぶし\n円", "塗りつぶし\n円"}},
    {"paint/ellipse", {"だ円", "だ円", "だえん", "だ円", "だ円"}},
    {"paint/ellipse_filled", {"ぬりつぶし\nだ円", "ぬりつぶし\nだ円", "ぬりつぶし\nだえん", "ぬりつぶし\nだ円",
                              "塗りつぶし\nだ円"}},
    {"paint/fill", {"ぬりつぶし", "ぬりつぶし", "ぬりつぶし", "ぬりつぶし", "塗りつぶし"}},
    {"paint/stamp", {"スタンプ", "スタンプ", "スタンプ", "スタンプ", "スタンプ"}},
    {"paint/spray", {"スプレー", "スプレー", "スプレー", "スプレー", "スプレー"}},
    {"paint/arrow", {"矢印", "矢印", "やじるし", "矢印", "矢印"}},
    {"paint/text", {"文字", "文字", "もじ", "文字", "文字"}},
    {"paint/number_line", {"数直線", "数直線", "すうちょくせん", "数直線", "数直線"}},
    {"paint/graph_paper", {"グラフ用紙", "グラフ用紙", "グラフようし", "グラフ用紙", "グラフ用紙"}},
};
constexpr ButtonFace kColorsFace{"common/palette", {"色パレット", "色パレット", "いろパレット", "色パレット", "色パレット"}};
// clang-format on

struct ShapeFace {
    SelectionShape shape;
    const char* picture;
    const char* name;
};

constexpr ShapeFace kShapeFaces[] = {
    {SelectionShape::Rectangle, "paint/select_rectangle", "しかく"},
    {SelectionShape::FreeOutline, "paint/select_free", "すきなかたち"},
    {SelectionShape::Ellipse, "paint/select_ellipse", "まる"},
};

int NameVariant(const PaintHost& host) {
    const WordingLevel level = host.Words().Level();
    if (host.Desk().Now().config.menuDispChange) {
        return static_cast<int>(level) + 2;
    }
    return level == WordingLevel::Adult ? 1 : 0;
}

/// Down exactly when it is told to be, whatever is clicked.
class CToolButton : public QToolButton {
public:
    CToolButton(const ButtonFace& face, int variant) {
        setCheckable(true);
        setIcon(desktop::PictureIcon(face.picture));
        setIconSize(kIconSize);
        setToolTip(face.names[variant]);
        setAccessibleName(toolTip().remove('\n'));
    }

protected:
    void nextCheckState() override {}
};

class CSelectModeDlg : public QDialog {
public:
    explicit CSelectModeDlg(QWidget& parent) : QDialog(&parent) {
        using desktop::PictureButton;
        setWindowTitle("選びかたはどれにする？");
        auto* layout = new QGridLayout(this);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        int column = 0;
        for (const ShapeFace& face : kShapeFaces) {
            auto* button = new PictureButton(face.name, face.picture, PictureButton::Layout::PictureOnly);
            button->setIconSize({72, 72});
            connect(button, &QPushButton::clicked, this, [this, &face] {
                m_chosen = &face;
                accept();
            });
            layout->addWidget(button, 0, column++);
        }
        auto* cancel = new PictureButton("やめる", "common/cancel");
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        layout->addWidget(cancel, 1, 0, 1, column, Qt::AlignRight);
    }

    /// Null when cancelled.
    const ShapeFace* Run() {
        exec();
        return m_chosen;
    }

private:
    const ShapeFace* m_chosen = nullptr;
};

}  // namespace

CToolPaletteDlg::CToolPaletteDlg(PaintHost& host)
    : PaletteWindow(*host.CanvasWidget().window(), "道具", Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    const int variant = NameVariant(host);
    auto* grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(0);
    for (int index = 0; index < kToolCount; ++index) {
        const auto tool = static_cast<ToolId>(index);
        QToolButton* button = m_tools[index] = new CToolButton(kToolFaces[index], variant);
        const auto showOptions = [this, tool] { onDoubleClick(tool); };
        connect(button, &QToolButton::clicked, this, [this, tool] { onTool(tool); });
        OnDoubleClick(*button, showOptions);
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(button, &QWidget::customContextMenuRequested, this, showOptions);
        grid->addWidget(button, index / 2, index % 2);
    }
    m_colors = new CToolButton(kColorsFace, variant);
    connect(m_colors, &QToolButton::clicked, this, [this] { onColors(); });
    grid->addWidget(m_colors, kToolCount / 2, kToolCount % 2);
    SetCurrentTool(ToolId::Pencil);
}

void CToolPaletteDlg::SetCurrentTool(ToolId tool) {
    for (QToolButton* button : m_tools) {
        button->setChecked(button == m_tools[static_cast<int>(tool)]);
    }
}

void CToolPaletteDlg::SetColorButtonPressed(bool pressed) {
    m_colors->setChecked(pressed);
}

bool CToolPaletteDlg::ChooseShape() {
    const ShapeFace* face = CSelectModeDlg(m_owner).Run();
    if (face) {
        m_shape = face->shape;
        m_tools[static_cast<int>(ToolId::Selection)]->setIcon(desktop::PictureIcon(face->picture));
    }
    return face != nullptr;
}

}  // namespace kuralim::paint
