#include "viewer/frame/labels.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "base/format.h"
#include "desktop/look.h"
#include "page/fonts.h"
#include "pictures/qt_text.h"

namespace kuralim::viewer {
namespace {

constexpr int kTitlePoints = 22;
constexpr QSize kSmallestTitle(120, 36);
constexpr int kTitlePadding = 8;
constexpr QColor kTitleBackground(166, 202, 240);

QLabel* MakeBarLabel() {
    return desktop::TextLabel({}, desktop::TextRole::Small);
}

}  // namespace

CNoteTitleStatic::CNoteTitleStatic() : m_font(page::FontOfFace("ＭＳ ゴシック", page::PixelsOfPoints(kTitlePoints))) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Hints are slow to prepare, and of no use to letters this large.
    m_font.setHintingPreference(QFont::PreferNoHinting);
}

void CNoteTitleStatic::SetTitle(const QString& title) {
    setText(title);
    // As the painter will resolve the font.
    m_titleWidth = QFontMetrics(m_font.resolve(font()), this).horizontalAdvance(title);
}

QSize CNoteTitleStatic::sizeHint() const {
    return kSmallestTitle;
}

void CNoteTitleStatic::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kTitleBackground);
    painter.drawRoundedRect(rect(), kTitlePadding, kTitlePadding);

    painter.setFont(m_font);
    painter.setPen(desktop::colour::kInk);
    const int room = width() - 2 * kTitlePadding;
    const int needed = std::max(room, m_titleWidth);
    painter.translate(kTitlePadding, 0);
    painter.scale(static_cast<double>(room) / needed, 1);
    painter.drawText(QRect(0, 0, needed, height()), Qt::AlignCenter | Qt::TextSingleLine, text());
}

void CNoteTitleStatic::mousePressEvent(QMouseEvent* event) {
    const bool isDoubleClick = event->type() == QEvent::MouseButtonDblClick;
    const bool hasControl = event->modifiers().testFlag(Qt::ControlModifier);
    if (event->button() == Qt::LeftButton && isDoubleClick != hasControl) {
        onSwitchDisplay();
    }
}

CPageIndicatorBar::CPageIndicatorBar() : m_status(MakeBarLabel()), m_pages(MakeBarLabel()) {
    // A long address must not widen the window.
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins({});
    row->addWidget(m_status, 1);
    row->addWidget(m_pages);
}

void CPageIndicatorBar::SetPages(int page, int count) {
    m_pages->setText(ToQt(Format("  [%dページ/%d]", page, count)));
}

}  // namespace kuralim::viewer
