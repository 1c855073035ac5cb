#include "desktop/launch_policy.h"

#include <algorithm>

namespace kuralim::desktop {
namespace {

/// Lists are searched as plain text, so "HTML" also lists HTM.
bool IsListed(const Sjis& list, const Sjis& extension) {
    return list.Contains(extension) || (extension == "JPG" && list.Contains("JPEG")) ||
           (extension == "JPEG" && list.Contains("JPG"));
}

}  // namespace

Sjis LaunchPolicy::ProgramFor(const Sjis& extension) const {
    const std::vector<ProgramForExtension>& programs = m_settings.Now().viewer.programs;
    const auto found = std::ranges::find(programs, extension.Upper(), &ProgramForExtension::extension);
    return found == programs.end() ? Sjis() : found->program;
}

bool LaunchPolicy::Allows(const Sjis& extension) const {
    if (extension.empty()) {
        return false;
    }
    const DeskSettings::Viewer& viewer = m_settings.Now().viewer;
    return viewer.executeAll ? !IsListed(viewer.inhibitList, extension.Upper())
                             : IsListed(viewer.executeList, extension.Upper());
}

bool LaunchPolicy::UsesDenyList() const {
    return m_settings.Now().viewer.executeAll;
}

bool LaunchPolicy::OffersSaving() const {
    return m_settings.Now().viewer.objectSave;
}

}  // namespace kuralim::desktop
