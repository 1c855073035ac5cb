#include "choosers/chooser_dialog.h"

#include <QBoxLayout>
#include <QLabel>

#include "choosers/location_dialog.h"

namespace kuralim::choosers {

using desktop::PictureButton;

ChooserDialog::ChooserDialog(FolderHost& host, QWidget* parent, ChooserKind kind, EntryList* list)
    : QDialog(parent), m_host(host), m_kind(kind), m_list(list) {
    auto* places = new QVBoxLayout;
    const auto addPlace = [&](Place place, const QString& text, const QString& picture, std::function<void()> action) {
        auto* button = new PictureButton(text, picture, PictureButton::Layout::Above);
        button->setCheckable(true);
        connect(button, &QPushButton::clicked, this, std::move(action));
        places->addWidget(button);
        m_placeButtons[static_cast<int>(place)] = button;
    };
    addPlace(Place::Everyone, "みんなのﾌｫﾙﾀﾞ", "common/everyone_folder",
             [this] { ShowFolder(FindEveryoneFolder(m_host)); });
    addPlace(Place::Mine, "自分のﾌｫﾙﾀﾞ", "common/my_folder", [this] { ShowFolder(FindMyFolder(m_host, this)); });
    addPlace(Place::Other, "その他", "common/computer", [this] { OnOtherPlace(); });
    places->addStretch();

    m_folderLabel = desktop::TextLabel({}, desktop::TextRole::Small);
    m_folderLabel->setAccessibleName("ファイルの場所");
    m_folderLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    auto* middle = new QHBoxLayout;
    middle->addLayout(places);
    middle->addWidget(m_list, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(middle, 1);
    layout->addWidget(m_folderLabel);
    m_buttons = desktop::AddDialogButtons(*this, *layout, "決めた");
    connect(m_list, &QListWidget::doubleClicked, this, &QDialog::accept);
}

QWidgetList ChooserDialog::Controls() const {
    QWidgetList controls{m_list, m_buttons.ok, m_buttons.cancel};
    std::ranges::copy(m_placeButtons, std::back_inserter(controls));
    return controls;
}

Choice ChooserDialog::Run() {
    m_placeButtons[static_cast<int>(Place::Everyone)]->setVisible(!m_host.Places().everyone.empty());
    adjustSize();
    ShowFolder(FindInitialFolder(m_host, m_kind, parentWidget()));
    exec();
    return m_choice;
}

void ChooserDialog::ShowFolder(const ChooserPosition& position) {
    m_position = position;
    for (QPushButton* button : m_placeButtons) {
        button->setChecked(button == m_placeButtons[static_cast<int>(position.place)]);
    }
    const QString path = position.place == Place::Other ? ShownPath(position.folder) : QString();
    m_folderLabel->setText(m_folderLabel->fontMetrics().elidedText(path, Qt::ElideMiddle, width() * 9 / 10));
    m_list->SetEntries(ListFolderEntries(m_host, position.folder, position.root, m_filter));
    m_list->setFocus();
}

void ChooserDialog::OnOtherPlace() {
    m_placeButtons[static_cast<int>(Place::Other)]->setChecked(m_position.place == Place::Other);
    CFileLocationDlg location(m_host, this);
    location.SetImportEntry(m_offersScanner);
    switch (location.Run()) {
    case CFileLocationDlg::Answer::Folder:
        m_host.RememberedFolder() = location.GetChosenFolder();
        ShowFolder({Place::Other, location.GetChosenFolder(), location.GetDefaultFolder()});
        break;
    case CFileLocationDlg::Answer::Scanner: EndWith(Choice::Scanner); break;
    case CFileLocationDlg::Answer::Cancelled: break;
    }
}

void ChooserDialog::accept() {
    const std::optional<FolderEntry> entry = m_list->SelectedEntry();
    if (!entry) {
        return;
    }
    if (entry->IsFile()) {
        m_host.RememberedFolder() = m_position.folder;
        EndWith(Choice::File, entry->path);
    } else {
        ShowFolder({m_position.place, entry->path, m_position.root});
    }
}

void ChooserDialog::EndWith(Choice choice, const Path& file) {
    m_choice = choice;
    m_chosen = file;
    done(Accepted);
}

}  // namespace kuralim::choosers
