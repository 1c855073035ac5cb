#include "editor/dialogs/sound_chooser.h"

#include <QBoxLayout>

#include "choosers/preview_dialog.h"
#include "desktop/opener.h"
#include "pictures/qt_text.h"

namespace kuralim::editor {
namespace {

using choosers::FileFilter;
using Mode = CSoundChooserDlg::Mode;

constexpr QSize kListSize(380, 280);

struct Purpose {
    const char* caption;
    FileFilter filter;
};

Purpose PurposeOf(Mode mode) {
    switch (mode) {
    case Mode::BackgroundMusic: return {"どの音楽をバックに入れる？", FileFilter::Sounds};
    case Mode::SoundButton: return {"どれを音ボタンにする？", FileFilter::Sounds};
    case Mode::Video: return {"どのビデオにする？", FileFilter::Videos};
    case Mode::OtherButton: break;
    }
    return {"どれをその他ボタンにする？", FileFilter::Everything};
}

}  // namespace

CSoundChooserDlg::CSoundChooserDlg(choosers::FolderHost& host, QWidget* parent, Mode mode, ToolRunner runTool)
    : ChooserDialog(host, parent, choosers::ChooserKind::Media, new choosers::CFileListBox("ファイル", host.Options())),
      m_whatsInside(new choosers::PreviewButton([this] { OnWhatsInside(); })) {
    setWindowTitle(PurposeOf(mode).caption);
    SetFilter(PurposeOf(mode).filter);
    List().setMinimumSize(kListSize);
    ButtonRow().insertWidget(0, m_whatsInside);

    QWidgetList others = Controls();
    if (QPushButton* tool = AddToolButton(mode, std::move(runTool))) {
        others << tool;
    }
    m_whatsInside->SetOtherControls(others);
    m_whatsInside->setEnabled(false);
    connect(&List(), &QListWidget::itemSelectionChanged, this, &CSoundChooserDlg::OnListSelChange);
}

QPushButton* CSoundChooserDlg::AddToolButton(Mode mode, ToolRunner runTool) {
    const DeskSettings::Editer& settings = Host().Places().Desk().editer;
    const ObjectToolSetting& setting = mode == Mode::Video ? settings.videoTool : settings.soundTool;
    const Sjis& extension = setting.extension;
    const ObjectTool tool{setting.command, "." + extension.Upper(), mode == Mode::BackgroundMusic};
    if (mode == Mode::OtherButton || tool.command.empty() || extension.empty()) {
        return nullptr;
    }
    auto* button =
        new desktop::PictureButton("OBJ", mode == Mode::Video ? "choosers/record_video" : "choosers/record_sound",
                                   desktop::PictureButton::Layout::PictureOnly);
    button->setIconSize({26, 26});
    button->setToolTip(ToQt(setting.name));
    ButtonRow().insertWidget(1, button);
    connect(button, &QPushButton::clicked, this, [this, tool, runTool = std::move(runTool)] {
        if (const std::optional<Path> file = runTool(tool)) {
            EndWith(choosers::Choice::File, tool.forBackgroundMusic ? *file : Path());
        }
    });
    return button;
}

void CSoundChooserDlg::OnListSelChange() {
    // Whatever file a mode lists can also be tried.
    const std::optional<choosers::FolderEntry> entry = List().SelectedEntry();
    m_whatsInside->setEnabled(entry && entry->IsFile());
}

void CSoundChooserDlg::OnWhatsInside() {
    const std::optional<choosers::FolderEntry> entry = List().SelectedEntry();
    if (!entry || !entry->IsFile()) {
        return;
    }
    const choosers::FileKind kind = KindOfFile(entry->path, Host().Options());
    if (kind == choosers::FileKind::Picture) {
        if (choosers::CPreviewDlg(Host(), this, entry->path, choosers::CPreviewDlg::Mode::Choose).Run()) {
            accept();
        }
    } else if (IsPlayable(kind)) {
        m_whatsInside->Play(entry->path);
    } else {
        desktop::OpenDocument(entry->path);
    }
}

void CSoundChooserDlg::accept() {
    if (!m_whatsInside->IsBusy()) {
        ChooserDialog::accept();
    }
}

void CSoundChooserDlg::reject() {
    if (!m_whatsInside->IsBusy()) {
        ChooserDialog::reject();
    }
}

}  // namespace kuralim::editor
