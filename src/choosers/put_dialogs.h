#pragma once

#include <QDialog>
#include <optional>

#include "choosers/folder_host.h"

class QLabel;

namespace kuralim::desktop {
class EntryField;
}

// The questions asked when something is put into my folder or everyone's folder. They write no file: the caller
// hands the resulting pattern to `CreateUnderFreeName` (folder_files.h).
namespace kuralim::choosers {

class CFileListBox;

/// What goes into the folder: something of a page or drawing, or a file copied over from the other folder. They say
/// differently that my folder is missing or cannot be made.
enum class PutKind { FromPage, FromOtherFolder };

/// Makes sure that a copy has somewhere to go; false after a message.
bool PrepareTargetFolder(FolderHost& host, QWidget* parent, FolderKind target, PutKind kind = PutKind::FromPage);

/// Asks for the name and then for the sub-folder. Gives the full pattern, or none when the user gives up.
std::optional<Path> AskTargetPattern(FolderHost& host, QWidget* parent, FolderKind target, const Sjis& proposedName);

/// Asks for a file name of at most seven bytes.
class CFolderFileNameDlg : public QDialog {
public:
    /// `proposedName` has its extension; with nothing before that, the time of day is offered.
    CFolderFileNameDlg(FolderHost& host, QWidget* parent, FolderKind target, const Sjis& proposedName,
                       const Clock& clock = SystemClock());

    /// The name, "??" and the extension.
    std::optional<Sjis> Run();

    void accept() override;

private:
    FolderHost& m_host;
    Sjis m_extension;
    desktop::EntryField* m_name;
};

/// Asks for the folder below the root, and can make new ones.
class CFolderPlaceDlg : public QDialog {
public:
    CFolderPlaceDlg(FolderHost& host, QWidget* parent, FolderKind target, const Sjis& namePattern);

    std::optional<Path> Run();

private:
    void ShowFolder(const Path& folder);
    void OpenSelected();
    void MakeNewFolder();

    FolderHost& m_host;
    FolderKind m_target;
    Path m_folder;
    CFileListBox* m_list;
};

class CNewFolderDlg : public QDialog {
public:
    CNewFolderDlg(FolderHost& host, QWidget* parent, FolderKind target);

    /// Not empty, and otherwise unchecked.
    std::optional<Sjis> Run();

    void accept() override;

private:
    FolderHost& m_host;
    desktop::EntryField* m_name;
};

enum class PutWhat { Nothing, BackgroundMusic, ScreenImage };

/// What could go into the folder although nothing is selected.
struct PutOffer {
    FolderKind target = FolderKind::Mine;
    bool music = false;
    bool screenImage = false;
    bool drawing = false;
    /// The client's drawing board can only offer its picture, and asks that outright.
    bool asksOutright = false;
};

class CFolderWhatDlg {
public:
    CFolderWhatDlg(const Wording& words, QWidget* parent, const PutOffer& offer)
        : m_words(words), m_parent(parent), m_offer(offer) {}

    PutWhat Run() const;

private:
    const Wording& m_words;
    QWidget* m_parent;
    PutOffer m_offer;
};

}  // namespace kuralim::choosers
