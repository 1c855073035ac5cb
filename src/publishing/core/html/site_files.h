#pragma once

#include <optional>

#include "base/path.h"
#include "formats/note/payload.h"

namespace kuralim::publishing {

/// Whoever watches a conversion.
class Progress {
public:
    virtual ~Progress() = default;

    virtual void ShowPhase(const Sjis& /*phase*/) {}
    /// The title of the note being converted, or the file being deleted.
    virtual void ShowItem(const Sjis& /*item*/) {}
    virtual void Tell(const Sjis& caption, const Sjis& message) = 0;
};

/// Changes the site and counts what went wrong. Files are not synced, since a site can be written again; one that
/// could not be written whole is removed.
class SiteFiles {
public:
    explicit SiteFiles(Progress& progress) : m_progress(progress) {}

    Progress& Watcher() const { return m_progress; }

    bool MakeFolders(const Path& folder);
    /// Stores line feeds as CR LF.
    bool WritePage(const Path& path, const Sjis& html);
    bool Write(const Path& path, const NotePayload& contents);
    /// Deletes a folder with its files, following no link. Sub-folders whose names begin with a dot are the web
    /// server's or the administrator's, and stay.
    bool RemoveFolderFiles(const Path& folder);

    /// Counts `status` when it is a failure.
    bool Check(Status status, const Path& path);
    int FailureCount() const { return m_failures; }
    const std::optional<Path>& FirstFailure() const { return m_firstFailure; }

private:
    Progress& m_progress;
    int m_failures = 0;
    std::optional<Path> m_firstFailure;
};

}  // namespace kuralim::publishing
