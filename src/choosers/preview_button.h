#pragma once

#include <QWidget>

#include "desktop/look.h"
#include "devices/file_player.h"

namespace kuralim::choosers {

/// The button "どんな内容？". While a sound or video plays it reads "止める", and the dialog's other controls are off.
class PreviewButton : public desktop::PictureButton {
public:
    /// `onPreview` runs for a click while nothing plays.
    explicit PreviewButton(std::function<void()> onPreview);

    void SetOtherControls(const QWidgetList& controls) { m_others = controls; }
    /// Stays idle when the file can be neither played nor opened.
    void Play(const Path& file);
    bool IsBusy() const { return m_busy; }

private:
    void SetBusy(bool busy);

    desktop::CDirectShowPlayer m_player;
    QWidgetList m_others;
    bool m_busy = false;
};

}  // namespace kuralim::choosers
