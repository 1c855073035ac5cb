#pragma once

#include <QMouseEvent>
#include <QWidget>
#include <functional>

namespace kuralim::paint {

/// Runs `action` in place of the second click of a left double click on `widget`.
inline void OnDoubleClick(QWidget& widget, std::function<void()> action) {
    class Filter : public QObject {
    public:
        Filter(QWidget& parent, std::function<void()> action) : QObject(&parent), m_action(std::move(action)) {}

        bool eventFilter(QObject*, QEvent* event) override {
            const bool matches = event->type() == QEvent::MouseButtonDblClick &&
                                 static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
            if (matches) {
                m_action();
            }
            return matches;
        }

    private:
        std::function<void()> m_action;
    };
    widget.installEventFilter(new Filter(widget, std::move(action)));
}

}  // namespace kuralim::paint
