#include "desktop/button_row_fit.h"

#include <QLayout>

namespace kuralim::desktop {
namespace {

/// A layout remembers its size until it is laid out again, and so do the layouts inside it.
void InvalidateAll(QLayout& layout) {
    for (int index = 0; index < layout.count(); ++index) {
        if (QLayout* inner = layout.itemAt(index)->layout(); inner != nullptr) {
            InvalidateAll(*inner);
        }
    }
    layout.invalidate();
}

}  // namespace

void ButtonRowFit::Add(QPushButton* button) {
    m_buttons.push_back({button, button->iconSize(), button->sizeHint().height()});
}

void ButtonRowFit::Fit(int room) {
    constexpr int kTightest = 2;
    constexpr char kTight[] = "QPushButton { padding-left: 5px; padding-right: 5px; }";
    for (int tightness = 0; tightness <= kTightest; ++tightness) {
        for (const Fitted& fitted : m_buttons) {
            if (fitted.button.isNull()) {
                continue;
            }
            if (const QString look = tightness > 0 ? kTight : ""; fitted.button->styleSheet() != look) {
                fitted.button->setStyleSheet(look);
            }
            fitted.button->setIconSize(tightness == kTightest ? QSize(0, 0) : fitted.pictureSize);
            // Without its picture a button keeps its height, so that the row stays even.
            fitted.button->setMinimumHeight(tightness == kTightest ? fitted.height : 0);
            // The row asks the widgets and layouts between it and the button, which remember the sizes they had.
            for (QWidget* holder = fitted.button->parentWidget(); holder != nullptr && holder != m_row.parentWidget();
                 holder = holder->parentWidget()) {
                if (holder->layout() != nullptr) {
                    holder->layout()->invalidate();
                }
                holder->updateGeometry();
            }
        }
        InvalidateAll(m_row);
        if (m_row.sizeHint().width() <= room) {
            return;
        }
    }
}

}  // namespace kuralim::desktop
