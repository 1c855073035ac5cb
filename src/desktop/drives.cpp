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

Path MappingOf(char letter) {
    return TempFolder() / "drives" / Format("%c", Upper(letter));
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
    for (const Path& place : {TempFolder(), ProgramFolder()}) {
        // `System` takes in the links that lead nowhere.
        const QStringList names = QDir(ToQtPath(place / "drives")).entryList({"[A-Z]"}, QDir::Dirs | QDir::System);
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
    const Status made = MakeFolders(MappingOf(letter).Parent());
    return made ? MakeLink(MappingOf(letter), folder) : made;
}

void UnmapDrive(char letter) {
    if (IsDriveLetter(letter) && QFileInfo(ToQtPath(MappingOf(letter))).isSymLink()) {
        RemoveFile(MappingOf(letter)).Ignore();
    }
}

}  // namespace kuralim::desktop
