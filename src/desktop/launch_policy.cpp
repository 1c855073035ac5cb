#include "desktop/launch_policy.h"

#include <algorithm>

#include "formats/desk_settings.h"

namespace kuralim::desktop {
namespace {

/// Lists are searched as plain text, so "HTML" also lists HTM.
bool IsListed(const Sjis& list, const Sjis& extension) {
    return list.Contains(extension) || (extension == "JPG" && list.Contains("JPEG")) ||
           (extension == "JPEG" && list.Contains("JPG"));
}

}  // namespace

Sjis LaunchPolicy::ProgramFor(const Sjis& extension) const {
    const std::vector<ProgramForExtension> programs = DeskSettings::Read(m_settings).viewer.programs;
    const auto found = std::ranges::find(programs, extension.Upper(), &ProgramForExtension::extension);
    return found == programs.end() ? Sjis() : found->program;
}

bool LaunchPolicy::Allows(const Sjis& extension) const {
    if (extension.empty()) {
        return false;
    }
    const DeskSettings::Viewer viewer = DeskSettings::Read(m_settings).viewer;
    return viewer.executeAll ? !IsListed(viewer.inhibitList, extension.Upper())
                             : IsListed(viewer.executeList, extension.Upper());
}

bool LaunchPolicy::UsesDenyList() const {
    return DeskSettings::Read(m_settings).viewer.executeAll;
}

bool LaunchPolicy::OffersSaving() const {
    return DeskSettings::Read(m_settings).viewer.objectSave;
}

}  // namespace kuralim::desktop
