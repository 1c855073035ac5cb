#include "publishing/ui/window/choice_table.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "desktop/look.h"
#include "pictures/qt_text.h"
#include "publishing/ui/window/controls.h"

namespace kuralim::publishing {
namespace {

constexpr std::array kTextWidths{300, 80, 80, 100};
/// What each column keeps on a small screen.
constexpr std::array kNarrowestWidths{160, 56, 56, 76};
constexpr int kConvertColumn = kTextWidths.size();
constexpr int kSpecialColumn = kConvertColumn + 1;
constexpr int kSettingsColumn = kConvertColumn + 2;
constexpr QSize kButtonPicture(18, 18);

}  // namespace

ChoiceTable::ChoiceTable(const Handlers& handlers) : m_grid(new QGridLayout(this)), m_widths(kTextWidths) {
    setObjectName("choices");
    setStyleSheet(QString("#choices { background: white; border: 2px solid %1; border-radius: 8px; }"
                          "QLabel[caption=\"true\"] { color: %2; font-weight: bold; }"
                          "QPushButton { padding: 1px 8px; }")
                      .arg(desktop::colour::kLine.name(), desktop::colour::kAccent.name()));
    m_grid->setHorizontalSpacing(12);
    m_grid->setVerticalSpacing(3);
    m_captions = AddLabels(0);
    m_grid->addWidget(new QLabel("変換"), 0, kConvertColumn);
    m_grid->addWidget(new QLabel("特別な設定"), 0, kSpecialColumn, 1, 2, Qt::AlignCenter);
    m_grid->setColumnMinimumWidth(kConvertColumn, 60);
    for (QLabel* caption : findChildren<QLabel*>()) {
        caption->setProperty("caption", true);
    }
    for (int row = 0; row < kRows; ++row) {
        m_lines[row] = AddLine(row, handlers);
    }
}

void ChoiceTable::Show(Section section, std::span<const ChoiceRow> rows) {
    SetTexts(m_captions,
             section == Section::Boards
                 ? ChoiceRow{.name = "電子掲示板", .convertedOn = "更新日"}
                 : ChoiceRow{.name = "データベース名", .subject = "科目", .grade = "学年", .convertedOn = "更新日"});
    for (std::size_t index = 0; index < m_lines.size(); ++index) {
        const Line& line = m_lines[index];
        const bool used = index < rows.size();
        const ChoiceRow row = used ? rows[index] : ChoiceRow();
        SetTexts(line.labels, row);
        line.convert->setChecked(row.convert);
        line.special->setChecked(row.special);
        const std::pair<QWidget*, QString> controls[] = {
            {line.convert, "変換"}, {line.special, "特別な設定"}, {line.settings, "設定"}};
        for (const auto& [control, purpose] : controls) {
            control->setAccessibleName(ToQt(row.name) + "の" + purpose);
            control->setVisible(used);
        }
    }
}

void ChoiceTable::Narrow(int pixels) {
    for (int column = 0; column < TextColumnCount; ++column) {
        const int given = std::clamp(pixels, 0, m_widths[column] - kNarrowestWidths[column]);
        m_widths[column] -= given;
        pixels -= given;
        m_captions[column]->setFixedWidth(m_widths[column]);
        for (const Line& line : m_lines) {
            line.labels[column]->setFixedWidth(m_widths[column]);
        }
    }
}

ChoiceTable::Labels ChoiceTable::AddLabels(int gridRow) {
    Labels labels;
    for (int column = 0; column < TextColumnCount; ++column) {
        labels[column] = new QLabel;
        labels[column]->setTextFormat(Qt::PlainText);
        labels[column]->setFixedWidth(kTextWidths[column]);
        m_grid->addWidget(labels[column], gridRow, column);
    }
    return labels;
}

ChoiceTable::Line ChoiceTable::AddLine(int row, const Handlers& handlers) {
    const int gridRow = row + 1;
    const Line line{AddLabels(gridRow), new QCheckBox, new QCheckBox,
                    ActionButton("設定", "common/settings", std::bind_front(handlers.settingsClicked, row))};
    line.settings->setIconSize(kButtonPicture);
    connect(line.convert, &QCheckBox::clicked, this, [=](bool ticked) { handlers.convertClicked(row, ticked); });
    connect(line.special, &QCheckBox::clicked, this, [=](bool ticked) { handlers.specialClicked(row, ticked); });
    const std::pair<QWidget*, int> controls[] = {
        {line.convert, kConvertColumn}, {line.special, kSpecialColumn}, {line.settings, kSettingsColumn}};
    for (const auto& [control, column] : controls) {
        // The table keeps its size from page to page.
        QSizePolicy policy = control->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        control->setSizePolicy(policy);
        m_grid->addWidget(control, gridRow, column, Qt::AlignLeft | Qt::AlignVCenter);
    }
    return line;
}

void ChoiceTable::SetTexts(const Labels& labels, const ChoiceRow& row) const {
    const std::array texts{row.name, row.subject, row.grade, row.convertedOn};
    for (int column = 0; column < TextColumnCount; ++column) {
        QLabel& label = *labels[column];
        label.setText(label.fontMetrics().elidedText(ToQt(texts[column]), Qt::ElideRight, m_widths[column]));
    }
}

}  // namespace kuralim::publishing
