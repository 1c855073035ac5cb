#include "choosers/chooser_places.h"

#include "base/files.h"
#include "choosers/folder_files.h"

namespace kuralim::choosers {
namespace {

ChooserPosition TopOf(Place place, const FolderPlaces& places) {
    const Path root = place == Place::Everyone ? places.everyone : places.MyFolder();
    return {place, root, root};
}

ChooserPosition PositionOf(const Path& remembered, const FolderPlaces& places) {
    if (remembered.empty()) {
        return TopOf(places.everyone.empty() ? Place::Mine : Place::Everyone, places);
    }
    if (remembered.IsWithin(places.everyone) && !remembered.SameAs(places.MyFolder())) {
        return {Place::Everyone, remembered, places.everyone};
    }
    if (remembered.IsWithin(places.MyFolder())) {
        return {Place::Mine, remembered, places.MyFolder()};
    }
    return {Place::Other, remembered, {}};
}

}  // namespace

ChooserPosition FindInitialFolder(FolderHost& host, ChooserKind kind, QWidget* parent) {
    const FolderPlaces places = host.Places();
    ChooserPosition position = PositionOf(host.RememberedFolder(), places);
    bool everyoneTried = places.everyone.empty();
    bool mineTried = false;
    for (;;) {
        const bool atTop = position.folder.SameAs(position.root);
        everyoneTried |= atTop && position.place == Place::Everyone;
        if (atTop && position.place == Place::Mine) {
            mineTried = true;
            if (kind == ChooserKind::Pictures && !IsFolder(position.folder) && !MakeFolder(position.folder)) {
                host.Tell(parent, MessageId::CannotCreateMyFolder, position.folder);
                position = {Place::Other, places.temp, {}};
            }
        }

        const Status access = ListFolder(position.folder, {}).Error();
        if (access) {
            return position;
        }
        const bool inEveryone = position.place == Place::Everyone;
        if (access.IsNotFound()) {
            host.Tell(parent, inEveryone ? MessageId::SharedFolderMissing : MessageId::PathMissing, position.folder);
        } else if (access.IsDenied() && kind == ChooserKind::Media) {
            host.Tell(parent, MessageId::AccessDenied, position.folder);
        }

        if (inEveryone && !mineTried) {
            position = TopOf(Place::Mine, places);
        } else if (!inEveryone && !everyoneTried && access.IsDenied() && kind == ChooserKind::Pictures) {
            position = TopOf(Place::Everyone, places);
        } else {
            return {Place::Other, places.fallback, {}};
        }
    }
}

ChooserPosition FindEveryoneFolder(const FolderHost& host) {
    const FolderPlaces places = host.Places();
    return {Place::Everyone, IsFolder(places.everyone) ? places.everyone : places.fallback, places.everyone};
}

ChooserPosition FindMyFolder(FolderHost& host, QWidget* parent) {
    const FolderPlaces places = host.Places();
    const MyFolderState state = PrepareMyFolder(places);
    if (state == MyFolderState::Ready) {
        return TopOf(Place::Mine, places);
    }
    host.Tell(parent, state == MyFolderState::Missing ? MessageId::MyFolderMissing : MessageId::CannotCreateMyFolder,
              places.MyFolder());
    return FindEveryoneFolder(host);
}

}  // namespace kuralim::choosers
