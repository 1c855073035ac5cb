#include "client/map/balloon.h"

#include <QPainter>
#include <QScreen>

#include "desktop/look.h"
#include "page/fonts.h"
#include "pictures/qt_text.h"

namespace kuralim::client {
namespace {

constexpr std::chrono::milliseconds kTick{300};
constexpr auto kFirstDelay = 3 * kTick;
constexpr auto kNeighbourDelay = 2 * kTick;
constexpr int kNeighbourhood = 25;
constexpr int kFollowDistance = 200;

constexpr int kFontPoints = 9;
constexpr QPoint kPadding{5, 4};
constexpr QPoint kOffset{1, 18};
constexpr int kGapAbove = 12;
constexpr int kRightMargin = 6;
constexpr int kBottomMargin = 5;

}  // namespace

CInfoBalloonDlg::CInfoBalloonDlg(QWidget* parent, bool showNames)
    : QWidget(parent, Qt::ToolTip | Qt::WindowDoesNotAcceptFocus), m_showNames(showNames) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle("情報の説明");
    setFont(page::FontOfFace("ＭＳ ゴシック", page::PixelsOfPoints(kFontPoints)));
    m_delay.setSingleShot(true);
    m_delay.callOnTimeout([this] { Appear(); });
}

void CInfoBalloonDlg::ShowFor(QPoint screenPoint, const CInfoCard* card) {
    m_point = screenPoint;
    if (card != nullptr && card->number == m_item) {
        FollowPointer();
        return;
    }
    HideBalloon();
    if (card == nullptr) {
        return;
    }
    m_item = card->number;
    m_lines.clear();
    for (const Sjis& line : card->Describe(m_showNames)) {
        m_lines.append(ToQt(line));
    }
    const QPoint apart = pos() - QPoint(0, kOffset.y()) - screenPoint;
    const bool isNeighbour = std::abs(apart.x()) <= kNeighbourhood && std::abs(apart.y()) <= kNeighbourhood;
    m_delay.start(isNeighbour ? kNeighbourDelay : kFirstDelay);
}

void CInfoBalloonDlg::FollowPointer() {
    if (isVisible() && !(m_pushedLeft && ReachesScreenEdge()) && std::abs(m_point.x() - x()) > kFollowDistance) {
        hide();
        m_delay.start(kNeighbourDelay);
    }
}

void CInfoBalloonDlg::HideBalloon() {
    hide();
    m_item.reset();
    m_delay.stop();
}

bool CInfoBalloonDlg::ReachesScreenEdge() const {
    return m_point.x() + width() + kRightMargin > parentWidget()->screen()->geometry().right();
}

void CInfoBalloonDlg::Appear() {
    int textWidth = 0;
    for (const QString& line : m_lines) {
        textWidth = std::max(textWidth, fontMetrics().horizontalAdvance(line));
    }
    const int lines = static_cast<int>(m_lines.size());
    resize(textWidth + 2 * kPadding.x(), lines * (fontMetrics().height() + kPadding.y()) + kPadding.y());

    const QRect screen = parentWidget()->screen()->geometry();
    QPoint corner = m_point + kOffset;
    m_pushedLeft = ReachesScreenEdge();
    if (m_pushedLeft) {
        corner.setX(screen.x() + screen.width() - width() - kRightMargin);
    }
    if (corner.y() + height() + kBottomMargin > screen.y() + screen.height()) {
        corner.setY(m_point.y() - height() - kGapAbove);
    }
    move(corner);
    setAccessibleDescription(m_lines.join('\n'));
    show();
}

void CInfoBalloonDlg::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), desktop::colour::kCream);
    painter.setPen(desktop::colour::kInk);
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    QPoint baseline = kPadding + QPoint(0, fontMetrics().ascent());
    for (const QString& line : m_lines) {
        painter.drawText(baseline, line);
        baseline.ry() += fontMetrics().height() + kPadding.y();
    }
}

void CInfoBalloonDlg::enterEvent(QEnterEvent* /*event*/) {
    HideBalloon();
}

}  // namespace kuralim::client
