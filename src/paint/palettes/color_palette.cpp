#include "paint/palettes/color_palette.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QLabel>

#include "desktop/look.h"
#include "paint/raster/gradation.h"
#include "pictures/qt_text.h"

namespace kuralim::paint {
namespace {

constexpr QSize kMouseSize(66, 72);
/// The buttons in the picture of the mouse.
constexpr QRect kLeftButtonArea(10, 12, 20, 22);
constexpr QRect kRightButtonArea(36, 12, 20, 22);

choosers::CGradationButton* MakeSample(const QString& name, int preset, QWidget* parent = nullptr) {
    const auto fill = [](QImage& sample, int number) {
        CGradationFill::Fill(sample, sample.rect(), number, CGradationFill::Shape::Rectangle);
    };
    auto* button = new choosers::CGradationButton(name, fill, parent);
    button->DrawSample(preset);
    return button;
}

}  // namespace

CColorPaletteDlg::CColorPaletteDlg(PaintHost& host, const PaintOptions& options, CColorTable& colors)
    : PaletteWindow(*host.CanvasWidget().window(), "どの色にする？", {}),
      m_host(host),
      m_liftsWhenEnlarged(options.liftsEnlargedPalette),
      m_colorCells(new ColorCells(colors)) {
    setStyleSheet("QPushButton { padding: 3px 6px; }");
    auto* hide = new QPushButton("色ﾊﾟﾚｯﾄをかくそう");
    connect(hide, &QPushButton::clicked, this, &CColorPaletteDlg::OnHide);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(MakeModeButtons());
    layout->addWidget(m_colorCells);
    layout->addWidget(m_gradationCells = MakeGradationCells());
    layout->addLayout(MakeMouse());
    layout->addWidget(hide);
    layout->addWidget(&m_colorCells->Extras());

    m_colorCells->onColor = [this](Color color) { SetLeftColor(color); };
    m_colorCells->onRightClick = [this](Color color) { m_right.color->SetColor(color); };
    m_colorCells->otherColorStart = [this] { return GetDrawColor(Qt::LeftButton); };
    m_left.color->SetColor(colors.GetColor(CColorTable::kBlackIndex));
    m_right.color->SetColor(colors.GetColor(CColorTable::kWhiteIndex));
    EnableGradation(false);
}

QLayout* CColorPaletteDlg::MakeModeButtons() {
    auto* row = new QHBoxLayout;
    const auto add = [&](const QString& text, bool gradations) {
        auto* button = new QPushButton(text);
        button->setCheckable(true);
        connect(button, &QPushButton::clicked, this, [this, gradations] { SetMode(gradations); });
        row->addWidget(button);
        return button;
    };
    m_colorMode = add("色パレット", false);
    m_gradationMode = add("ｸﾞﾗﾃﾞｰｼｮﾝ", true);
    return row;
}

QWidget* CColorPaletteDlg::MakeGradationCells() {
    std::vector<QWidget*> cells;
    for (int index = 0; index < kGradationCount; ++index) {
        const int preset = kFirstGradation + index;
        auto* cell = MakeSample(QString("グラデーション%1").arg(index + 1), preset);
        connect(cell, &QAbstractButton::clicked, this, [this, preset] { m_left.gradation->DrawSample(preset); });
        cell->onRightClick = [this, preset] { m_right.gradation->DrawSample(preset); };
        cells.push_back(cell);
    }
    auto* grid = new QWidget;
    ArrangeCells(*grid, cells);
    return grid;
}

QLayout* CColorPaletteDlg::MakeMouse() {
    QLabel* mouse = desktop::PictureLabel("paint/mouse", kMouseSize);
    mouse->setFixedSize(kMouseSize);
    const auto makeSide = [mouse](const QString& name, const QRect& area, int preset) {
        const Side side{new choosers::CColorCellButton(name, mouse), MakeSample(name, preset, mouse)};
        for (QWidget* sample : std::initializer_list<QWidget*>{side.color, side.gradation}) {
            sample->setGeometry(area);
            sample->setEnabled(false);
        }
        return side;
    };
    m_left = makeSide("左ボタンの色", kLeftButtonArea, kFirstGradation);
    m_right = makeSide("右ボタンの色", kRightButtonArea, kFirstGradation + 1);

    m_hint = desktop::PictureLabel("common/bulb", {20, 20});
    m_hint->setToolTip(ToQt(m_host.Words().Text(MessageId::TipOtherColoursOnHide)));
    m_hint->setAccessibleName(m_hint->toolTip());
    QLabel* leftLabel = desktop::TextLabel("→\n左ボタン\nの色", desktop::TextRole::Small);
    leftLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* row = new QGridLayout;
    row->addWidget(leftLabel, 0, 0);
    row->addWidget(mouse, 0, 1);
    row->addWidget(desktop::TextLabel("←\n右ボタン\nの色", desktop::TextRole::Small), 0, 2);
    row->addWidget(m_hint, 0, 2, Qt::AlignRight | Qt::AlignBottom);
    return row;
}

std::optional<int> CColorPaletteDlg::GetGradation(Qt::MouseButton button) const {
    return m_gradationCells->isVisible() ? std::optional(SideOf(button).gradation->GetStyle()) : std::nullopt;
}

void CColorPaletteDlg::SetLeftColor(Color color) {
    m_left.color->SetColor(color);
    if (onLeftColor) {
        onLeftColor(color);
    }
}

void CColorPaletteDlg::EnableGradation(bool enabled) {
    m_gradationMode->setEnabled(enabled);
    if (!enabled) {
        SetMode(false);
    }
}

void CColorPaletteDlg::SetMode(bool gradations) {
    m_colorMode->setChecked(!gradations);
    m_gradationMode->setChecked(gradations);
    if (gradations) {
        m_colorCells->Extras().hide();
    }
    // Hiding comes first, so that the window never holds both sets of cells.
    (gradations ? m_colorCells : m_gradationCells)->hide();
    (gradations ? m_gradationCells : m_colorCells)->show();
    m_hint->setVisible(!gradations);
    for (const Side& side : {m_left, m_right}) {
        side.color->setVisible(!gradations);
        side.gradation->setVisible(gradations);
    }
}

void CColorPaletteDlg::OnHide() {
    if (m_gradationMode->isChecked() || !(QGuiApplication::keyboardModifiers() & Qt::ControlModifier)) {
        onHide();
        return;
    }
    const QRect before = frameGeometry();
    const int heightBefore = height();
    m_colorCells->Extras().show();
    layout()->activate();
    const QWidget& view = m_host.CanvasWidget();
    const int overhang = before.bottom() + height() - heightBefore - view.mapToGlobal(view.rect().bottomLeft()).y();
    if (m_liftsWhenEnlarged && overhang > 0) {
        move(before.topLeft() - QPoint(0, overhang));
    }
}

}  // namespace kuralim::paint
