#pragma once

#include <QPointer>
#include <QPushButton>
#include <QSize>
#include <vector>

class QLayout;

namespace kuralim::desktop {

/// Buttons of a row that has too little room for their words, as in the smallest window: they draw tighter, and then
/// without their pictures, rather than have a word cut. Call `Fit` whenever the room changes.
class ButtonRowFit {
public:
    /// `row` holds the buttons, or the layouts that do.
    explicit ButtonRowFit(QLayout& row) : m_row(row) {}

    void Add(QPushButton* button);
    /// `room` is the width that the row may take.
    void Fit(int room);

private:
    struct Fitted {
        QPointer<QPushButton> button;
        QSize pictureSize;
        int height = 0;
    };

    QLayout& m_row;
    std::vector<Fitted> m_buttons;
};

}  // namespace kuralim::desktop
