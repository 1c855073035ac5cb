#include "desktop/drives.h"

#include <QDir>
#include <QFileInfo>
#include <cctype>
#include <set>

#include "base/files.h"
#include "base/format.h"
#include "base/places.h"
#include "pictures/qt_text.h"

namespace kuralim::desktop {
namespace {

char Upper(char letter) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
}

bool IsDriveLetter(char letter) {
    return Upper(letter) >= 'A' && Upper(letter) <= 'Z';
}

/// Empty while there is no folder of mapped drives, or `make`s it: never one that another user put there.
Path MappingOf(char letter, bool make) {
    const Path drives = OwnTempFolder("drives", make);
    return drives.empty() ? Path() : drives / Format("%c", Upper(letter));
}

}  // namespace

Path DriveRoot(char letter) {
    return Format("%c:\\", Upper(letter));
}

DriveState StateOfDrive(char letter) {
    const std::optional<FileInfo> root = IsDriveLetter(letter) ? Inspect(DriveFolder(letter)) : std::nullopt;
    if (!root || !root->isFolder) {
        return DriveState::NotReady;
    }
    return root->isReadOnly || !CheckWritable(root->path) ? DriveState::WriteProtected : DriveState::Ready;
}

std::vector<char> ListDrives() {
    std::set<char> letters;
    for (const Path& place : {OwnTempFolder("drives", false), ProgramFolder() / "drives"}) {
        if (place.empty()) {
            continue;
        }
        // `System` takes in the links that lead nowhere.
        const QStringList names = QDir(ToQtPath(place)).entryList({"[A-Z]"}, QDir::Dirs | QDir::System);
        for (const QString& name : names) {
            letters.insert(Upper(name.front().toLatin1()));
        }
    }
    return {letters.begin(), letters.end()};
}

Status MapDrive(char letter, const Path& folder) {
    if (!IsDriveLetter(letter)) {
        return Status::Error(EINVAL);
    }
    UnmapDrive(letter);
    const Path mapping = MappingOf(letter, true);
    return mapping.empty() ? Status::Error(EACCES) : MakeLink(mapping, folder);
}

void UnmapDrive(char letter) {
    const Path mapping = IsDriveLetter(letter) ? MappingOf(letter, false) : Path();
    if (!mapping.empty() && QFileInfo(ToQtPath(mapping)).isSymLink()) {
        RemoveFile(mapping).Ignore();
    }
}

}  // namespace kuralim::desktop
