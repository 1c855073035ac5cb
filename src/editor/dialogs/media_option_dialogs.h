#pragma once

#include <QDialog>
#include <cstdint>
#include <optional>

#include "formats/desk_settings.h"

class QAbstractButton;
class QComboBox;

namespace kuralim::editor {

/// How often a page's music plays, and whether the page turns afterwards.
class CMusicRepeatDlg : public QDialog {
public:
    /// `currentPage` counts from 0.
    CMusicRepeatDlg(QWidget* parent, const DeskSettings& settings, int currentPage, int pageCount);

    /// The music byte of devices/sound_player.h.
    std::optional<std::uint8_t> Run();

private:
    QComboBox* m_count;
    QAbstractButton* m_turnPage;
};

struct VideoInsertion {
    bool embedded = true;      ///< Otherwise a video button.
    std::uint8_t options = 0;  ///< The option byte of devices/video_bar.h.

    bool operator==(const VideoInsertion&) const = default;
};

class CVideoInsertDlg : public QDialog {
public:
    explicit CVideoInsertDlg(QWidget* parent);

    std::optional<VideoInsertion> Run();

private:
    QAbstractButton* m_embed;
    QAbstractButton* m_autoStart;
    QAbstractButton* m_seekBar;
};

}  // namespace kuralim::editor
