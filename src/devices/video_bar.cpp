#include "devices/video_bar.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <algorithm>
#include <cmath>

#include "desktop/look.h"

namespace kuralim::desktop {
namespace {

constexpr int kSeekRange = 512;
constexpr std::chrono::milliseconds kTickPeriod(192);
constexpr int kTicksForFirstFrame = std::chrono::milliseconds(3200) / kTickPeriod + 1;

// Sizes at scale 1.
constexpr int kSideFrames = 2;
constexpr int kControlsWithSeekBar = 43;
constexpr int kControlsWithoutSeekBar = 24;
constexpr int kButtonHeight = 21;
constexpr int kSeekBarHeight = 18;
constexpr int kSeekBarBottom = 23;
constexpr int kResizeBand = 5;
constexpr int kSmallestBar = 60;

enum ButtonIndex { kPlay, kPause, kStop };
constexpr std::array kButtonNames{"再生", "一時停止", "停止"};
constexpr std::array kButtonPictures{"common/play", "common/pause", "common/stop"};

int Round(double value) {
    return static_cast<int>(value + 0.5);
}

void DrawButton(QPainter& painter, const QRect& area, int index, bool pressed, bool enabled) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pressed ? colour::kOrange : colour::kLine);
    painter.setBrush(pressed ? colour::kYellow : QColor(Qt::white));
    painter.drawRoundedRect(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.setOpacity(enabled ? 1.0 : 0.35);
    DrawPicture(painter, kButtonPictures[index], area.adjusted(2, 2, -2, -2));
    painter.restore();
}

class CVideoBarButton : public QAbstractButton {
public:
    CVideoBarButton(int index, QWidget* bar) : QAbstractButton(bar), m_index(index) {
        setText(kButtonNames[index]);
        setToolTip(text());
        setCheckable(true);
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    /// The bar's state, not the click, says which button is checked.
    void nextCheckState() override {}

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        DrawButton(painter, rect(), m_index, isDown() || isChecked() || hasFocus(), isEnabled());
    }

private:
    int m_index;
};

/// A press anywhere takes the thumb there and starts a drag. Keys and the wheel never move it.
class CSeekSlider : public QSlider {
public:
    explicit CSeekSlider(QWidget* bar) : QSlider(Qt::Horizontal, bar) {
        setAccessibleName("シークバー");
        setRange(0, kSeekRange);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        setSliderDown(event->button() == Qt::LeftButton);
        mouseMoveEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (isSliderDown()) {
            const int thumb = style()->pixelMetric(QStyle::PM_SliderLength, nullptr, this);
            setSliderPosition(
                QStyle::sliderValueFromPosition(0, kSeekRange, event->pos().x() - thumb / 2, width() - thumb));
        }
    }
    void mouseReleaseEvent(QMouseEvent*) override { setSliderDown(false); }
    void keyPressEvent(QKeyEvent*) override {}
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};

}  // namespace

QSize FitInto320x240(QSize size) {
    constexpr QSize kLimit(320, 240);
    const bool fits = size.width() <= kLimit.width() && size.height() <= kLimit.height();
    return fits ? size : size.scaled(kLimit, Qt::KeepAspectRatio).expandedTo({1, 1});
}

CVideoBarDlg::CVideoBarDlg(QWidget* view, Host host) : QWidget(view), m_host(host), m_seekBar(new CSeekSlider(this)) {
    setAccessibleName("ビデオ");
    setCursor(Qt::ArrowCursor);
    const std::array commands{&CVideoBarDlg::Play, &CVideoBarDlg::Pause, &CVideoBarDlg::Stop};
    for (const int index : {kPlay, kPause, kStop}) {
        m_buttons[index] = new CVideoBarButton(index, this);
        connect(m_buttons[index], &QAbstractButton::clicked, this, [this, command = commands[index]] {
            (this->*command)();
            GiveFocusBack();
        });
    }
    connect(m_seekBar, &QSlider::sliderMoved, this, &CVideoBarDlg::SeekTo);
    connect(&m_ticker, &QTimer::timeout, this, &CVideoBarDlg::Tick);
    m_player.onFrame = [this] { update(m_picture); };
    m_player.onEnd = [this](bool) {
        // A drag may touch the end; that is not the end of the playback.
        if (m_state == State::Playing) {
            Stop();
        }
    };
    SetOptions(0);
    Enter(State::Closed);
    hide();
}

bool CVideoBarDlg::Open(const Path& path, QSize pictureSize) {
    m_player.Close();
    m_path = path;
    m_still = ReadVideoStill(path);
    if (m_still.isNull()) {
        Enter(State::Closed);
        return false;
    }
    Layout(pictureSize.isEmpty() ? NaturalSize() : pictureSize, true, 1.0);
    Enter(State::Stopped);
    return true;
}

void CVideoBarDlg::SetOptions(std::uint8_t options) {
    m_options = options & (kVideoAutoStart | kVideoRepeat | kVideoSeekBar);
    m_seekBar->setVisible((options & kVideoSeekBar) != 0);
}

int CVideoBarDlg::ControlsHeight() const {
    return (m_options & kVideoSeekBar) != 0 ? kControlsWithSeekBar : kControlsWithoutSeekBar;
}

void CVideoBarDlg::Layout(QSize size, bool sizeIsVideo, double scale) {
    const auto scaled = [scale](int length) { return Round(length * scale); };
    const QSize frame(kSideFrames, ControlsHeight());
    const QSize picture = (sizeIsVideo ? size : size - frame).expandedTo({0, 0});
    m_scale = scale;
    m_widthRatio = picture.width() / static_cast<double>(std::max(1, NaturalSize().width()));
    m_picture = QRect(1, 1, scaled(picture.width()), scaled(picture.height()));
    m_fullSize = sizeIsVideo ? m_picture.size() + QSize(scaled(frame.width()), scaled(frame.height()))
                             : QSize(scaled(size.width()), scaled(size.height()));
    if (scale == 1.0) {
        m_baseSize = m_fullSize;
    }
    resize(m_fullSize);

    const int gap = scaled(1);
    const int margins = scaled(kSideFrames);
    const QSize button(Round((m_picture.width() - margins) / 3.0), scaled(kButtonHeight));
    QPoint corner((width() - 3 * button.width() - margins + 1) / 2, height() - gap - button.height());
    for (QAbstractButton* control : m_buttons) {
        control->setGeometry({corner, button});
        corner.rx() += button.width() + gap;
    }
    const int seekHeight = scaled(kSeekBarHeight);
    m_seekBar->setGeometry(gap, height() - scaled(kSeekBarBottom) - seekHeight, width() - margins, seekHeight);
    update();
}

std::optional<QSize> CVideoBarDlg::ZoomStep(const pictures::StampScales& scales, QSize maximum, bool enlarge) {
    const double area = scales.GetStampScale(scales.FindStampScale(m_widthRatio) + (enlarge ? 1 : -1));
    if (area <= 0) {
        return std::nullopt;
    }
    const double ratio = std::sqrt(area);
    const QSize size(static_cast<int>(ratio * NaturalSize().width()) + kSideFrames,
                     static_cast<int>(ratio * NaturalSize().height()) + ControlsHeight());
    const bool taken = enlarge ? size.boundedTo(maximum) == size : std::min(size.width(), size.height()) > kSmallestBar;
    if (!taken) {
        return std::nullopt;
    }
    m_widthRatio = ratio;
    return size;
}

CVideoBarDlg::Band CVideoBarDlg::HitTest(QPoint inView, bool leftSide) const {
    const QPoint point = inView - pos();
    const int band = Round(kResizeBand * m_scale);
    if (!rect().adjusted(0, 0, 1, 1).contains(point)) {
        return Band::None;
    }
    if (point.y() >= height() - band) {
        return Band::Bottom;
    }
    return (leftSide ? point.x() <= band : point.x() >= width() - band) ? Band::Side : Band::None;
}

void CVideoBarDlg::DrawInto(QPainter& painter, QPoint topLeft) const {
    painter.save();
    painter.translate(topLeft);
    painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
    painter.fillRect(QRect({}, m_fullSize), colour::kCream);
    painter.drawImage(m_picture, m_still);
    const bool viewer = m_host == Host::Viewer;
    for (const int index : {kPlay, kPause, kStop}) {
        DrawButton(painter, m_buttons[index]->geometry(), index, viewer && index == kStop, viewer && index != kPause);
    }
    if ((m_options & kVideoSeekBar) != 0) {
        const QRectF bar = m_seekBar->geometry();
        const qreal unit = bar.height() / 6;
        painter.setPen(colour::kLine);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(bar.adjusted(unit, 2 * unit, -unit, -2 * unit), unit, unit);
        painter.setPen(colour::kAccent);
        painter.drawEllipse(QPointF(bar.left() + 3 * unit, bar.center().y()), 2 * unit, 2 * unit);
    }
    painter.restore();
}

void CVideoBarDlg::EnableControls(bool on) {
    m_controlsOn = on;
    Enter(m_state);
}

void CVideoBarDlg::Enter(State state) {
    m_state = state;
    const bool on = m_controlsOn && state != State::Closed;
    const std::array shownBy{State::Playing, State::Paused, State::Stopped};
    for (const int index : {kPlay, kPause, kStop}) {
        m_buttons[index]->setChecked(on && state == shownBy[index]);
        m_buttons[index]->setEnabled(on && (index != kPause || state != State::Stopped));
    }
    m_seekBar->setEnabled(on);
    if (state == State::Playing) {
        m_ticker.start(kTickPeriod);
    } else {
        m_ticker.stop();
    }
    update();
}

void CVideoBarDlg::AutoStart() {
    if ((m_options & kVideoAutoStart) != 0) {
        QTimer::singleShot(0, this, &CVideoBarDlg::Play);
    }
}

void CVideoBarDlg::Play() {
    if (m_state == State::Closed || m_state == State::Playing) {
        return;
    }
    if ((m_player.IsOpen() || m_player.Open(m_path)) && m_player.Play()) {
        m_ticksWithoutProgress = 0;
        Enter(State::Playing);
    }
}

void CVideoBarDlg::Pause() {
    if (m_state == State::Playing) {
        m_player.Pause();
        Enter(State::Paused);
    }
}

void CVideoBarDlg::Stop() {
    if (m_state != State::Closed) {
        m_player.Close();
        m_seekBar->setSliderDown(false);
        m_seekBar->setValue(0);
        Enter(State::Stopped);
    }
}

void CVideoBarDlg::SeekTo(int value) {
    if (m_host == Host::Viewer && m_state == State::Playing) {
        return;
    }
    if (m_player.IsOpen() || m_player.Open(m_path)) {
        m_player.Seek(m_player.Duration() / kSeekRange * value);
    }
}

void CVideoBarDlg::Tick() {
    if (m_seekBar->isSliderDown()) {
        return;
    }
    const MediaPlayer::Time position = m_player.Position();
    const MediaPlayer::Time step = m_player.Duration() / kSeekRange;
    if (position.count() == 0) {
        if (++m_ticksWithoutProgress >= kTicksForFirstFrame) {
            Stop();
        }
        return;
    }
    m_ticksWithoutProgress = 0;
    if (step.count() > 0) {
        m_seekBar->setValue(static_cast<int>(position / step));
    }
}

void CVideoBarDlg::GiveFocusBack() {
    if (parentWidget() != nullptr) {
        parentWidget()->setFocus();
    }
}

void CVideoBarDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), colour::kCream);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(m_picture, m_player.IsOpen() ? m_player.Frame() : m_still);
}

void CVideoBarDlg::keyPressEvent(QKeyEvent* event) {
    GiveFocusBack();
    QWidget::keyPressEvent(event);
}

}  // namespace kuralim::desktop
