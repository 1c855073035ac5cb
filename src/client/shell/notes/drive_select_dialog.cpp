#include "client/shell/notes/drive_select_dialog.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>

#include "base/files.h"
#include "base/format.h"
#include "client/shell/boxes/message_boxes.h"
#include "desktop/drives.h"
#include "desktop/look.h"
#include "formats/japanese_text.h"
#include "pictures/qt_text.h"

namespace kuralim::client {
namespace {

constexpr std::size_t kPathBytes = 29;

}  // namespace

CDriveSelectDlg::CDriveSelectDlg(QWidget* parent, ClientState& state)
    : QDialog(parent),
      m_state(state),
      m_drives(desktop::ListDrives()),
      m_path(desktop::TextLabel({}, desktop::TextRole::Heading)),
      m_folderList(new QListWidget),
      m_driveList(new QComboBox) {
    setWindowTitle(Caption(state));
    m_folderList->setAccessibleName("フォルダ");
    m_folderList->setIconSize({22, 22});
    m_folderList->setMinimumSize(320, 220);
    connect(m_folderList, &QListWidget::itemActivated, this,
            [this](const QListWidgetItem* item) { List(ToPath(item->data(Qt::UserRole).toString())); });

    m_driveList->setAccessibleName("ドライブ");
    m_driveList->setAccessibleDescription("ドライブ");
    if (!m_drives.empty()) {
        m_driveList->addItem(ToQt(state.Word("ドライブをえらぼう", "ドライブを選ぼう")));
    }
    for (const char drive : m_drives) {
        m_driveList->addItem(desktop::PictureIcon("common/disk"), ToQt(Format("[-%c-]", drive).Lower()));
    }
    connect(m_driveList, &QComboBox::activated, this, &CDriveSelectDlg::ChooseDrive);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_path);
    layout->addWidget(m_folderList);
    layout->addWidget(m_driveList);
    desktop::AddDialogButtons(*this, *layout, "決めた");
    m_driveList->setFocus();
}

QString CDriveSelectDlg::Caption(const ClientState& state) {
    return ToQt(state.Word("ドライブ・フォルダをえらぼう", "ドライブ・フォルダを選ぼう"));
}

std::optional<Path> CDriveSelectDlg::Ask() {
    return exec() == Accepted ? std::optional(m_folder) : std::nullopt;
}

void CDriveSelectDlg::keyPressEvent(QKeyEvent* event) {
    // In the list, Enter has opened a folder and must not end the dialog as well.
    if (!m_folderList->hasFocus() || event->key() == Qt::Key_Escape) {
        QDialog::keyPressEvent(event);
    }
}

void CDriveSelectDlg::accept() {
    if (m_driveList->currentIndex() < 0) {
        CSmallMessageDlg(this, "ヒント", m_state.Word("ドライブをえらぼう。", " ドライブを選ぼう。")).Run();
    } else {
        QDialog::accept();
    }
}

void CDriveSelectDlg::ChooseDrive(int index) {
    if (index == 0) {
        return;
    }
    const char drive = m_drives.at(index - 1);
    if (!desktop::IsDriveReady(drive)) {
        CInfoMessageDlg(this, "ヒント", "ドライブの用意ができていません。").Run();
        return;
    }
    const Path lastFolder = m_state.driveFolders[drive];
    List(IsFolder(lastFolder) ? lastFolder : desktop::DriveRoot(drive));
}

void CDriveSelectDlg::List(const Path& folder) {
    m_folder = folder;
    m_state.driveFolders[folder.Drive()] = folder;
    m_path->setText(ToQt(ShortenText(folder.Text(), kPathBytes)));

    m_folderList->clear();
    const auto add = [this](const Sjis& name, const QString& picture, const Path& target) {
        auto* item = new QListWidgetItem(desktop::PictureIcon(picture), ToQt(Format("[%s]", name)), m_folderList);
        item->setData(Qt::UserRole, QString::fromStdString(target.Utf8()));
    };
    if (!folder.SameAs(desktop::DriveRoot(folder.Drive()))) {
        add("..", "common/folder_up", folder.Parent());
    }
    for (const FileInfo& subfolder : ListSubfolders(folder)) {
        add(subfolder.name, "common/folder", folder / subfolder.path.Leaf());
    }
    m_folderList->setCurrentRow(0);
}

}  // namespace kuralim::client
