#pragma once

#include "base/clock.h"
#include "base/profile.h"
#include "publishing/core/settings/templates.h"
#include "publishing/core/settings/web_paths.h"
#include "publishing/pages/notes/note_converter.h"

namespace kuralim::publishing {

struct WebGenSettings {
    WebPaths paths;
    Sjis schoolTel;
    Sjis schoolAddress;
    bool excludeRobots = false;
};

WebGenSettings LoadWebGenSettings(const Path& programFolder);

/// What the steps of one conversion share.
struct Site {
    Site(WebGenSettings settings, Progress& progress, const Clock& clock, NoteDrawing& drawing);

    Path Folder(Section section) const { return settings.paths.siteRoot / SectionName(section).Lower(); }
    Path Folder(Entry entry) const { return Folder(entry.section) / entry.FolderName(); }
    /// Raw mark-up; empty when the file is missing.
    Sjis ReadTemplate(const HeaderTemplate& header) const;
    /// Counts a failure for a file that is there but cannot be read, which would otherwise pass for an empty one.
    bool CheckReadable(const Path& file);
    /// Edits KRWEBGEN.INI.
    bool Record(const std::function<void(IniText&)>& edit);

    const WebGenSettings settings;
    const Profile profile;
    /// Whatever the server stamps later than this is not known to be on the site.
    const Sjis stamp;
    Progress& progress;
    SiteFiles files;
    NoteConverter notes;
};

/// One complete conversion: brings the site up to date with the boards and databases chosen in KRWEBGEN.INI.
/// False when it is not, after `progress` has been told why; the next conversion then tries again.
bool BuildSite(const WebGenSettings& settings, Progress& progress, const Clock& clock = SystemClock());
/// The same, with the notes drawn through `drawing`.
bool BuildSite(const WebGenSettings& settings, Progress& progress, NoteDrawing& drawing,
               const Clock& clock = SystemClock());

}  // namespace kuralim::publishing
