#pragma once

#include <QFrame>
#include <array>
#include <functional>
#include <span>

#include "publishing/core/settings/choices.h"

class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;

namespace kuralim::publishing {

/// One page of boards or databases, each with its two boxes and its button.
class ChoiceTable : public QFrame {
public:
    static constexpr int kRows = 10;

    /// Each is told the row of the page, from 0.
    struct Handlers {
        std::function<void(int row, bool ticked)> convertClicked;
        std::function<void(int row, bool ticked)> specialClicked;
        std::function<void(int row)> settingsClicked;
    };

    explicit ChoiceTable(const Handlers& handlers);

    void Show(Section section, std::span<const ChoiceRow> rows);
    /// Gives up so much width, within reason, for a small screen: from the names first.
    void Narrow(int pixels);

private:
    enum TextColumn { Name, Subject, Grade, Date, TextColumnCount };
    using Labels = std::array<QLabel*, TextColumnCount>;

    struct Line {
        Labels labels;
        QCheckBox* convert;
        QCheckBox* special;
        QPushButton* settings;
    };

    Labels AddLabels(int gridRow);
    Line AddLine(int row, const Handlers& handlers);
    void SetTexts(const Labels& labels, const ChoiceRow& row) const;

    QGridLayout* m_grid;
    Labels m_captions;
    std::array<Line, kRows> m_lines;
    std::array<int, TextColumnCount> m_widths;
};

}  // namespace kuralim::publishing
