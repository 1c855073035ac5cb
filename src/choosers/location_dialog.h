#pragma once

#include <QDialog>

#include "choosers/locations.h"

class QComboBox;
class QListWidget;

namespace kuralim::choosers {

/// Points at a folder outside my folder and everyone's folder.
class CFileLocationDlg : public QDialog {
public:
    enum class Answer { Cancelled, Folder, Scanner };

    CFileLocationDlg(FolderHost& host, QWidget* parent);

    /// Offers "画像の取り込み" among the drives.
    void SetImportEntry(bool offered) { m_offersImport = offered; }
    Answer Run();
    const Path& GetChosenFolder() const { return m_folder; }
    Path GetDefaultFolder() const { return DefaultOtherFolder(m_host.Places()); }

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsImportChosen() const;
    void OnLocationChosen(int index);
    void ShowFolder(const Path& folder);
    void AddFolderRow(const Path& folder, const QString& text, const QString& picture, int depth);
    bool OpenSelectedFolder();

    FolderHost& m_host;
    bool m_offersImport = false;
    std::vector<Location> m_locations;
    std::vector<Path> m_lastFolders;  ///< Where the user was on each location.
    int m_location = -1;
    Path m_folder;
    std::vector<Path> m_rowFolders;
    QComboBox* m_driveList;
    QListWidget* m_folderList;
};

}  // namespace kuralim::choosers
