#include "choosers/locations.h"

#include <QFileInfo>
#include <QStorageInfo>
#include <algorithm>

#include "base/files.h"
#include "base/places.h"
#include "choosers/folder_listing.h"
#include "desktop/drives.h"
#include "pictures/qt_text.h"

namespace kuralim::choosers {
namespace {

Location DescribeDrive(char letter, const Path& temp) {
    Location drive{Location::Kind::Removable, QString(QChar(letter).toLower()) + ":  ", desktop::DriveRoot(letter)};
    const Path folder = DriveFolder(letter);
    if (folder.IsWithin(temp)) {
        drive.kind = Location::Kind::NetworkDrive;
        drive.text += QFileInfo(ToQtPath(folder)).symLinkTarget().toLower();
    } else if (letter > 'B' && desktop::IsDriveReady(letter)) {
        const QStorageInfo volume(ToQtPath(folder));
        const bool isDisc = volume.fileSystemType() == "iso9660" || volume.fileSystemType() == "udf";
        drive.kind = isDisc ? Location::Kind::Disc : Location::Kind::Fixed;
        drive.text += volume.name();
    }
    return drive;
}

/// \\SERVER\SHARE; empty for a path of another form.
Path ShareRoot(const Path& path) {
    const std::vector<Sjis> names = path.Components();
    return path.Utf8().starts_with("\\\\") && names.size() >= 2 ? ("\\\\" + names[0] + "\\" + names[1]).Upper()
                                                                : Sjis();
}

}  // namespace

Path DefaultOtherFolder(const FolderPlaces& places) {
    const Path folder = places.Desk().editer.defEtcFolder;
    return folder.Parent().SameAs(folder) || folder.Utf8().starts_with("\\\\") ? folder
                                                                               : folder.Parent() / folder.Leaf();
}

Path StartFolder(const FolderPlaces& places) {
    Path folder = DefaultOtherFolder(places);
    if (IsFolder(folder) && folder.IsAbsolute()) {
        return folder;
    }
    if (folder.Drive() != 0) {
        return desktop::DriveRoot(folder.Drive());
    }
    return places.fallback.IsAbsolute() ? places.fallback
                                        : ToPath(QFileInfo(ToQtPath(places.fallback)).absoluteFilePath());
}

std::vector<Location> ListLocations(const FolderPlaces& places) {
    std::vector<Location> locations;
    for (const char letter : desktop::ListDrives()) {
        locations.push_back(DescribeDrive(letter, places.temp));
    }
    const Path other = DefaultOtherFolder(places);
    for (const Path& folder : {other, places.userFolder, places.everyone}) {
        const Path root = ShareRoot(folder);
        if (IsFolder(other) && IsFolder(root) && std::ranges::count(locations, root, &Location::root) == 0) {
            locations.push_back({Location::Kind::Share, ShownPath(root), root});
        }
    }
    locations.push_back({Location::Kind::Computer, "/", "/"});
    return locations;
}

std::vector<Path> StepsTo(const Path& root, const Path& folder) {
    std::vector<Path> steps{folder};
    while (steps.back().Components().size() > root.Components().size()) {
        steps.push_back(steps.back().Parent());
    }
    std::ranges::reverse(steps);
    return steps;
}

}  // namespace kuralim::choosers
