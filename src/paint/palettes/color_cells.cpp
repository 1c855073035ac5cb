#include "paint/palettes/color_cells.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QPushButton>

#include "paint/palettes/double_click.h"

namespace kuralim::paint {

void ArrangeCells(QWidget& grid, const std::vector<QWidget*>& cells) {
    constexpr int kRows = 4;
    constexpr QSize kSmallestCell(26, 26);
    auto* layout = new QGridLayout(&grid);
    layout->setContentsMargins({});
    layout->setSpacing(2);
    for (int index = 0; index < std::ssize(cells); ++index) {
        cells[index]->setMinimumSize(kSmallestCell);
        cells[index]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(cells[index], index % kRows, index / kRows);
    }
}

ColorCells::ColorCells(CColorTable& colors) : m_colors(colors), m_extras(new QWidget(this)) {
    for (int index = 0; index < CColorTable::kCount; ++index) {
        auto* cell = m_cells[index] = new choosers::CColorCellButton({});
        connect(cell, &QAbstractButton::clicked, this, [this, index] { Choose(index); });
        OnDoubleClick(*cell, [this] { OnOtherColor(); });
        cell->onRightClick = [this, cell] {
            if (onRightClick) {
                onRightClick(cell->GetColor());
            }
        };
    }
    ArrangeCells(*this, {m_cells.begin(), m_cells.end()});

    auto* layout = new QGridLayout(m_extras);
    layout->setContentsMargins({});
    const auto add = [&](const QString& text, int row, int column, int columns, auto action) {
        auto* button = new QPushButton(text);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, action);
        layout->addWidget(button, row, column, 1, columns);
        return button;
    };
    add("色ﾊﾟﾚｯﾄを小さく", 0, 0, 2, [this] { m_extras->hide(); });
    m_standard = add("標準の色", 1, 0, 1, &ColorCells::OnStandardColor);
    add("他の色", 1, 1, 1, &ColorCells::OnOtherColor);
    m_extras->hide();
    RefreshCells();
}

void ColorCells::showEvent(QShowEvent*) {
    RefreshCells();
}

void ColorCells::RefreshCells() {
    for (int index = 0; index < CColorTable::kCount; ++index) {
        const pictures::Color color = m_colors.GetColor(index);
        const QString name = GetColorName(color);
        m_cells[index]->SetColor(color);
        m_cells[index]->setToolTip(name);
        m_cells[index]->setAccessibleName(name.isEmpty() ? QColor(pictures::ToPixel(color)).name() : name);
    }
    m_standard->setEnabled(!m_colors.IsDefault(m_current));
}

void ColorCells::Choose(int index) {
    m_current = index;
    RefreshCells();
    onColor(CurrentColor());
}

void ColorCells::OnOtherColor() {
    const pictures::Color start = otherColorStart ? otherColorStart() : CurrentColor();
    if (const QColor color = QColorDialog::getColor(pictures::ToPixel(start), this); color.isValid()) {
        m_colors.SetColor(m_current, pictures::ToColor(color.rgb()));
        Choose(m_current);
    }
}

void ColorCells::OnStandardColor() {
    m_colors.ResetColor(m_current);
    Choose(m_current);
}

}  // namespace kuralim::paint
