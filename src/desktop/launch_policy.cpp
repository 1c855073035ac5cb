#include "desktop/launch_policy.h"

#include <algorithm>

#include "base/format.h"

namespace kuralim::desktop {
namespace {

constexpr std::size_t kLongestSetting = 255;
constexpr std::size_t kLongestExtension = 3;
constexpr int kMostProgramEntries = 1000;

/// Lists are searched as plain text, so "HTML" also lists HTM.
bool IsListed(const Sjis& list, const Sjis& extension) {
    return list.Contains(extension) || (extension == "JPG" && list.Contains("JPEG")) ||
           (extension == "JPEG" && list.Contains("JPG"));
}

}  // namespace

Sjis LaunchPolicy::ProgramFor(const Sjis& extension) const {
    const int count = std::min(m_settings.GetInt("Viewer", "ObjectNum"), kMostProgramEntries);
    for (int entry = 1; entry <= count && !extension.empty(); ++entry) {
        if (m_settings.Get("Viewer", Format("ObjectExt%u", entry)).Left(kLongestExtension) != extension.Upper()) {
            continue;
        }
        if (Sjis program = m_settings.Get("Viewer", Format("Object%u", entry)); !program.empty()) {
            return program.Left(kLongestSetting);
        }
    }
    return {};
}

bool LaunchPolicy::Allows(const Sjis& extension) const {
    if (extension.empty()) {
        return false;
    }
    const auto listedIn = [&](const Sjis& key) {
        return IsListed(m_settings.Get("Viewer", key).Left(kLongestSetting).Upper(), extension.Upper());
    };
    return UsesDenyList() ? !listedIn("InhibitList") : listedIn("ExecuteList");
}

bool LaunchPolicy::UsesDenyList() const {
    return m_settings.IsOn("Viewer", "ExecuteALL");
}

bool LaunchPolicy::OffersSaving() const {
    return m_settings.IsOn("Viewer", "ObjectSave");
}

}  // namespace kuralim::desktop
