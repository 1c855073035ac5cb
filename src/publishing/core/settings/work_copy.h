#pragma once

#include <functional>

#include "base/result.h"
#include "publishing/core/settings/entry.h"
#include "publishing/core/settings/web_paths.h"

namespace kuralim::publishing {

/// The teacher's choices since the last conversion. They lie in KRWEBGEN.IN1, which goes with the object.
class WorkCopy {
public:
    explicit WorkCopy(WebPaths paths) : m_paths(std::move(paths)) {}
    WorkCopy(const WorkCopy&) = delete;
    WorkCopy& operator=(const WorkCopy&) = delete;
    ~WorkCopy();

    /// Starts afresh from KRWEBGEN.INI, or from the defaults when there is none, with one entry for each group that
    /// the server has now. Fails when the file exists and cannot be read.
    Status Load();
    /// Whether a Load found no KRWEBGEN.INI.
    bool IsFirstRun() const { return m_firstRun; }

    const WebPaths& Paths() const { return m_paths; }
    const IniText& Settings() const { return m_settings; }
    int EntryCount(Section section) const;

    /// A change that does not reach the disk is kept, and written by Commit.
    void Change(const std::function<void(IniText&)>& edit);
    /// Makes the choices the converter's settings, in one rename. Waits for a conversion that is under way.
    Status Commit();

private:
    void SetDefaults();
    void MatchEntries(Section section, const std::vector<Sjis>& shortNames);

    WebPaths m_paths;
    IniText m_settings;
    bool m_firstRun = false;
};

}  // namespace kuralim::publishing
