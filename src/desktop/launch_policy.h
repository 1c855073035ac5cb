#pragma once

#include "formats/desk_settings.h"

namespace kuralim::desktop {

/// What the [Viewer] section of KRDESKCL.INI says about files that come in notes. Extensions have no dot.
class LaunchPolicy {
public:
    /// The lists count as they are when a file is opened.
    explicit LaunchPolicy(const DeskSettingsSource& settings) : m_settings(settings) {}

    /// The program configured for an extension, which overrides every other rule; empty when there is none.
    Sjis ProgramFor(const Sjis& extension) const;
    /// Whether the lists let such a file go to `OpenDocument`. Without a settings file nothing is allowed.
    bool Allows(const Sjis& extension) const;
    /// Whether InhibitList decides, rather than ExecuteList.
    bool UsesDenyList() const;
    /// Whether a file that is not opened may be saved to the reader's folder.
    bool OffersSaving() const;

private:
    const DeskSettingsSource& m_settings;
};

}  // namespace kuralim::desktop
