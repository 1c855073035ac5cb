#pragma once

#include <QLabel>
#include <functional>

namespace kuralim::viewer {

/// The note's title in the tool bar. A long one is squeezed, not cut.
class CNoteTitleStatic : public QLabel {
public:
    CNoteTitleStatic();

    /// Measures the title now, so that painting it is quick.
    void SetTitle(const QString& title);

    /// Runs at a double click, or a click with Ctrl.
    std::function<void()> onSwitchDisplay;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QFont m_font;
    int m_titleWidth = 0;
};

/// The bar below the page: where a link leads, and which page is shown.
class CPageIndicatorBar : public QWidget {
public:
    CPageIndicatorBar();

    void SetStatusText(const QString& text) { m_status->setText(text); }
    void SetPages(int page, int count);

private:
    QLabel* m_status;
    QLabel* m_pages;
};

}  // namespace kuralim::viewer
