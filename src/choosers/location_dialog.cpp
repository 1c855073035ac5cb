#include "choosers/location_dialog.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QStyledItemDelegate>

#include "base/files.h"
#include "choosers/folder_listing.h"
#include "desktop/look.h"
#include "pictures/qt_text.h"

namespace kuralim::choosers {
namespace {

constexpr int kDepthRole = Qt::UserRole;
constexpr int kIndent = 12;
constexpr QSize kIconSize(24, 24);

class IndentingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem indented = option;
        indented.rect.setLeft(option.rect.left() + kIndent * index.data(kDepthRole).toInt());
        QStyledItemDelegate::paint(painter, indented, index);
    }
};

QString PictureOf(Location::Kind kind) {
    switch (kind) {
    case Location::Kind::Removable: return "common/disk";
    case Location::Kind::Fixed: return "choosers/fixed_drive";
    case Location::Kind::Disc: return "choosers/disc";
    case Location::Kind::NetworkDrive:
    case Location::Kind::Share: return "choosers/network_drive";
    case Location::Kind::Computer: break;
    }
    return "common/computer";
}

Sjis UnreachableText(const Location& location) {
    if (location.root.Drive() == 0) {
        return Format("ネットワーク\n　[ %s ]\nにつながっていませんよ。\n", location.root);
    }
    const QChar wideLetter(u'Ａ' + location.root.Drive() - 'A');
    return "ディスクが" + ToSjis(wideLetter) + "ドライブに入っていませんよ。\n";
}

}  // namespace

CFileLocationDlg::CFileLocationDlg(FolderHost& host, QWidget* parent)
    : QDialog(parent), m_host(host), m_driveList(new QComboBox), m_folderList(new QListWidget) {
    setWindowTitle("ファイルのあるところを指定してください。");
    m_driveList->setAccessibleName("ドライブ");
    m_driveList->setAccessibleDescription(m_driveList->accessibleName());
    m_driveList->setIconSize(kIconSize);
    m_driveList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_folderList->setAccessibleName("フォルダ");
    m_folderList->setIconSize(kIconSize);
    m_folderList->setItemDelegate(new IndentingDelegate(this));
    m_folderList->setMinimumSize(420, 260);
    m_folderList->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_driveList);
    layout->addWidget(m_folderList);
    desktop::AddDialogButtons(*this, *layout, "次へ");
    connect(m_driveList, &QComboBox::activated, this, &CFileLocationDlg::OnLocationChosen);
    connect(m_folderList, &QListWidget::doubleClicked, this, &CFileLocationDlg::OpenSelectedFolder);
}

CFileLocationDlg::Answer CFileLocationDlg::Run() {
    const FolderPlaces places = m_host.Places();
    const Path start = StartFolder(places);
    m_locations = ListLocations(places);
    for (const Location& location : m_locations) {
        if (m_location < 0 && start.Drive() == location.root.Drive() && start.IsWithin(location.root)) {
            m_location = m_driveList->count();
        }
        m_driveList->addItem(desktop::PictureIcon(PictureOf(location.kind)), location.text);
        m_lastFolders.push_back(location.root);
    }
    if (m_offersImport) {
        m_driveList->addItem(desktop::PictureIcon("common/scanner"), "画像の取り込み");
    }
    m_driveList->setCurrentIndex(m_location);
    ShowFolder(start);
    if (exec() != Accepted) {
        return Answer::Cancelled;
    }
    return IsImportChosen() ? Answer::Scanner : Answer::Folder;
}

bool CFileLocationDlg::IsImportChosen() const {
    return m_driveList->currentIndex() == std::ssize(m_locations);
}

void CFileLocationDlg::OnLocationChosen(int index) {
    if (IsImportChosen()) {
        m_folderList->clear();
        return;
    }
    const Location& location = m_locations[index];
    if (IsFolder(location.root)) {
        m_location = index;
        ShowFolder(IsFolder(m_lastFolders[index]) ? m_lastFolders[index] : location.root);
        m_folderList->scrollToTop();
        return;
    }
    m_host.ShowNotice(this, NoticeKind::Hint, UnreachableText(location));
    m_driveList->setCurrentIndex(m_location);
    ShowFolder(m_folder);
}

void CFileLocationDlg::AddFolderRow(const Path& folder, const QString& text, const QString& picture, int depth) {
    auto* item = new QListWidgetItem(desktop::PictureIcon(picture), text, m_folderList);
    item->setData(kDepthRole, depth);
    m_rowFolders.push_back(folder);
}

void CFileLocationDlg::ShowFolder(const Path& folder) {
    m_folder = folder;
    m_folderList->clear();
    m_rowFolders.clear();
    if (m_location < 0) {
        return;
    }
    m_lastFolders[m_location] = m_folder;
    const Path& root = m_locations[m_location].root;
    const std::vector<Path> steps = StepsTo(root, m_folder);
    const int depth = static_cast<int>(steps.size());
    for (int step = 0; step < depth; ++step) {
        AddFolderRow(steps[step], ShownPath(step == 0 ? root : steps[step].Leaf()).toLower(),
                     step + 1 == depth ? "choosers/current_folder" : "common/folder_open", step);
    }
    for (const FolderEntry& entry : ListFolderEntries(m_host, m_folder, m_folder, FileFilter::FoldersOnly)) {
        AddFolderRow(entry.path, entry.shownName, "common/folder", depth);
    }
    m_folderList->setCurrentRow(depth - 1);
    m_folderList->scrollToItem(m_folderList->item(std::max(depth - 2, 0)), QListWidget::PositionAtTop);
}

bool CFileLocationDlg::OpenSelectedFolder() {
    const int row = m_folderList->currentRow();
    if (row < 0 || m_rowFolders[row] == m_folder || !IsFolder(m_rowFolders[row])) {
        return false;
    }
    ShowFolder(Path(m_rowFolders[row]));
    return true;
}

bool CFileLocationDlg::eventFilter(QObject* watched, QEvent* event) {
    // Enter is the keyboard's double click; on the current folder it is left to "次へ".
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && OpenSelectedFolder()) {
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CFileLocationDlg::accept() {
    if (m_driveList->currentIndex() < 0) {
        m_host.ShowNotice(this, NoticeKind::Hint, "ドライブが選ばれていません");
        return;
    }
    if (!IsImportChosen()) {
        const Path& root = m_locations[m_location].root;
        const Sjis name = root.Drive() != 0 ? root.Text().Left(2).Lower() : root.Text();
        while (!IsFolder(root)) {
            const Sjis text = Format(m_host.Words().Text(MessageId::NoDiskInDrive), name, name);
            if (!m_host.AskReadAgain(this, text)) {
                return;
            }
            m_folder = root;
        }
    }
    QDialog::accept();
}

}  // namespace kuralim::choosers
