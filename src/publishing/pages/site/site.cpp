#include "publishing/pages/site/site.h"

#include <algorithm>

#include "base/files.h"
#include "base/locks.h"
#include "base/places.h"
#include "formats/admin_paths.h"
#include "formats/board_files.h"
#include "formats/database_files.h"
#include "publishing/pages/site/board_site.h"
#include "publishing/pages/site/database_site.h"

namespace kuralim::publishing {
namespace {

/// Deletes the pages in the site root that are neither the school's own nor a start page still in use.
void CleanSiteRoot(Site& site, const std::vector<Sjis>& startPages) {
    const Path& root = site.settings.paths.siteRoot;
    std::vector<Path> kept = {root / kTopPageName};
    for (const Sjis& page : startPages) {
        kept.push_back(root / page);
    }
    for (const HeaderTemplate& header : HeaderTemplate::All()) {
        kept.push_back(root / header.usualName);
        kept.push_back(header.File(*site.profile.Read(), root));
    }
    for (const FileInfo& file : ListFiles(root)) {
        if ((file.path.HasExtension(".htm") || file.path.HasExtension(".html")) &&
            std::ranges::none_of(kept, [&](const Path& page) { return IsSameFile(page, file.path); })) {
            RemoveFile(file.path).Ignore();
        }
    }
}

}  // namespace

WebGenSettings LoadWebGenSettings(const Path& programFolder) {
    const WebPaths paths = WebPaths::Find(programFolder);
    const Profile school(paths.admin.systemFile);
    return {.paths = paths,
            .schoolTel = school.Get(kSchoolSection, kSchoolTelKey),
            .schoolAddress = school.Get("Internet", "ADRS"),
            .excludeRobots = Profile(paths.SettingsFile()).Get(kStandardSection, "ROBOT") == "ON"};
}

Site::Site(WebGenSettings settings, Progress& progress, const Clock& clock, NoteDrawing& drawing)
    : settings(std::move(settings)),
      profile(this->settings.paths.SettingsFile()),
      // A note may still arrive in the second that has just begun.
      stamp(LocalTime::FromTime(clock.Now() - 1).Text("%Y%m%d%H%M%S")),
      progress(progress),
      files(progress),
      notes(files, drawing) {}

Sjis Site::ReadTemplate(const HeaderTemplate& header) const {
    return ReadText(header.File(*profile.Read(), settings.paths.siteRoot)).ValueOr({});
}

bool Site::CheckReadable(const Path& file) {
    const Status read = ReadText(file).Error();
    return read.IsNotFound() || files.Check(read, file);
}

bool Site::Record(const std::function<void(IniText&)>& edit) {
    return files.Check(profile.Change(edit), profile.FilePath());
}

bool BuildSite(const WebGenSettings& settings, Progress& progress, const Clock& clock) {
    NoteDrawing drawing;
    return BuildSite(settings, progress, drawing, clock);
}

bool BuildSite(const WebGenSettings& settings, Progress& progress, NoteDrawing& drawing, const Clock& clock) {
    if (const std::optional<Sjis> fault = settings.paths.FindFault()) {
        progress.Tell("確認", *fault);
        return false;
    }
    const Result<FileLock> lock = FileLock::Acquire(settings.paths.LockFile());
    Site site(settings, progress, clock, drawing);
    if (site.files.Check(lock.Error(), settings.paths.LockFile()) && site.CheckReadable(site.profile.FilePath()) &&
        site.CheckReadable(BoardDirectoryFile(settings.paths.dataRoot)) &&
        site.CheckReadable(DatabaseDirectoryFile(settings.paths.dataRoot))) {
        RemoveFile(settings.paths.logFolder + "HtmlErr.Log").Ignore();
        BuildBoardSite(site);
        CleanSiteRoot(site, BuildDatabaseSite(site));
        RemoveFile(TempFolder() / "TEMP.TXT").Ignore();
    }
    progress.ShowPhase("終了");
    if (const std::optional<Path>& failed = site.files.FirstFailure()) {
        progress.Tell("エラー", CannotOpenText(*failed));
    }
    return site.files.FailureCount() == 0;
}

}  // namespace kuralim::publishing
