#pragma once

#include <functional>

#include "choosers/chooser_dialog.h"
#include "choosers/preview_button.h"

namespace kuralim::editor {

/// An outside program with which the school lets pupils record a sound or a video.
struct ObjectTool {
    Sjis command;
    Sjis extension;  ///< With its dot, in upper case.
    bool forBackgroundMusic = false;
};

/// Chooses a sound, a video or any other file, and lets the user try it first.
class CSoundChooserDlg : public choosers::ChooserDialog {
public:
    enum class Mode { BackgroundMusic, SoundButton, Video, OtherButton };

    /// Makes a file from the sample, runs the tool on it and, except for background music, puts it into the page.
    /// Gives the file if it was taken; failures are its own to report.
    using ToolRunner = std::function<std::optional<Path>(const ObjectTool& tool)>;

    /// After the tool has put its file into the page, `Run` gives `Choice::File` with an empty path.
    CSoundChooserDlg(choosers::FolderHost& host, QWidget* parent, Mode mode, ToolRunner runTool);

    void accept() override;
    void reject() override;

private:
    QPushButton* AddToolButton(Mode mode, ToolRunner runTool);
    void OnListSelChange();
    void OnWhatsInside();

    choosers::PreviewButton* m_whatsInside;
};

}  // namespace kuralim::editor
