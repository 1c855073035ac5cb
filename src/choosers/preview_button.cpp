#include "choosers/preview_button.h"

namespace kuralim::choosers {
namespace {

constexpr char kIdleText[] = "どんな内容？";
constexpr char kIdlePicture[] = "common/eye";

}  // namespace

PreviewButton::PreviewButton(std::function<void()> onPreview) : PictureButton(kIdleText, kIdlePicture) {
    m_player.onEnded = [this] { SetBusy(false); };
    connect(this, &QPushButton::clicked, this, [this, onPreview = std::move(onPreview)] {
        if (m_busy) {
            m_player.Release();
            SetBusy(false);
        } else {
            onPreview();
        }
    });
}

void PreviewButton::Play(const Path& file) {
    if (m_player.PlayFile(file, window(), true)) {
        setMinimumWidth(width());
        setFocus();
        SetBusy(true);
    }
}

void PreviewButton::SetBusy(bool busy) {
    m_busy = busy;
    setText(busy ? "止める" : kIdleText);
    SetPicture(busy ? "common/stop" : kIdlePicture);
    for (QWidget* control : m_others) {
        control->setEnabled(!busy);
    }
}

}  // namespace kuralim::choosers
