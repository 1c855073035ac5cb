#pragma once

#include "viewer/command_line.h"
#include "viewer/messages.h"
#include "viewer/settings.h"

namespace kuralim::viewer {

/// What is fixed for the life of the process. The note itself is the view's, since a link may lead to another.
struct CKrbrowsDoc {
    CKrbrowsDoc(ViewerArguments givenArguments, ViewerSettings givenSettings)
        : arguments(std::move(givenArguments)),
          settings(std::move(givenSettings)),
          messages(settings.level, settings.menuDispChange) {}

    /// On the whole screen the page's size is known only once the window is up.
    bool StartsOnWholeScreen() const {
        return settings.sizeMode == SizeMode::FullScreen || (arguments.fullScreen && settings.captionChangeDisp);
    }

    const ViewerArguments arguments;
    const ViewerSettings settings;
    const CMessageCatalog messages;
};

}  // namespace kuralim::viewer
