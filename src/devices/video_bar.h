#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>

#include "devices/media_player.h"
#include "pictures/stamp_scales.h"

class QAbstractButton;
class QSlider;

namespace kuralim::desktop {

// The option byte of an embedded video.
inline constexpr std::uint8_t kVideoAutoStart = 1;
inline constexpr std::uint8_t kVideoRepeat = 2;  ///< Carried along; playback does not look at it.
inline constexpr std::uint8_t kVideoSeekBar = 4;

/// A size of at most 320 x 240 is unchanged; a larger one is reduced to fit, keeping its proportions.
QSize FitInto320x240(QSize size);

/// A video embedded in a page: its picture, a seek bar and the buttons play, pause and stop. It starts hidden; its
/// owner moves and shows it. Mouse events beside the controls go on to the view.
///
/// A stopped bar holds only its still frame, so a page can carry many.
class CVideoBarDlg : public QWidget {
public:
    enum class State { Closed, Playing, Paused, Stopped };
    enum class Band { None, Bottom, Side };
    /// The viewer does not seek during playback, and draws the stop button pressed into page pictures.
    enum class Host { Editor, Viewer };

    /// `view` gets the keyboard focus back after every click and key.
    explicit CVideoBarDlg(QWidget* view, Host host = Host::Editor);

    /// Reads the first frame and lays the bar out at scale 1. An empty `pictureSize` means `NaturalSize`.
    [[nodiscard]] bool Open(const Path& path, QSize pictureSize = {});
    /// Call `Layout` afterwards: the seek bar changes the height.
    void SetOptions(std::uint8_t options);
    std::uint8_t GetOptions() const { return m_options; }

    /// The video's own size.
    QSize GetVideoSize() const { return m_still.size(); }
    QSize NaturalSize() const { return FitInto320x240(m_still.size()); }
    /// The whole bar's size when it was last laid out at scale 1.
    QSize BaseSize() const { return m_baseSize; }
    /// `size` is unscaled, and is that of the picture or else of the whole bar. The owner may cut the bar off at the
    /// page's edge with `resize` afterwards.
    void Layout(QSize size, bool sizeIsVideo, double scale);
    /// The bar's unscaled size one step along `scales`; none at the limits.
    std::optional<QSize> ZoomStep(const pictures::StampScales& scales, QSize maximum, bool enlarge);
    /// Which resize band lies under a point of the view.
    Band HitTest(QPoint inView, bool leftSide) const;
    /// Paints the stopped bar, as last laid out, for page pictures and printing.
    void DrawInto(QPainter& painter, QPoint topLeft) const;

    void EnableControls(bool on);
    /// Plays, once the event loop runs, if the options say so.
    void AutoStart();
    void Play();
    void Pause();
    void Stop();
    State GetState() const { return m_state; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int ControlsHeight() const;
    void Enter(State state);
    void SeekTo(int value);
    void Tick();
    void GiveFocusBack();

    Host m_host;
    MediaPlayer m_player;
    Path m_path;
    QImage m_still;
    State m_state = State::Closed;
    std::uint8_t m_options = 0;
    bool m_controlsOn = true;
    double m_scale = 1.0;
    double m_widthRatio = 1.0;  ///< The unscaled picture width against the natural one.
    QSize m_fullSize;
    QSize m_baseSize;
    QRect m_picture;
    std::array<QAbstractButton*, 3> m_buttons{};
    QSlider* m_seekBar;
    QTimer m_ticker;
    int m_ticksWithoutProgress = 0;
};

}  // namespace kuralim::desktop
