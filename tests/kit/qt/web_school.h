#pragma once

#include <map>
#include <string>
#include <vector>

#include "kit/note_builder.h"
#include "kit/school.h"

namespace kuralim::kit {

/// A school whose web site has its templates and pictures. Its users list KRWEBSET under PROGRAMS.
class WebSchool : public School {
public:
    WebSchool();

    Profile WebSettings() const { return Profile(Programs() / "KRWEBGEN.INI"); }

    /// Adds posts to board 1 without a server. Post n has the message id "m<n>"; `tags` go into each record.
    void AddPosts(const NoteBuilder& note, const TaggedRecord& tags = {}, int count = 1) const;

    /// A file of the site with plain line feeds; empty when it is missing.
    Sjis Page(const Path& belowRoot) const;
    /// The bytes of every file of the site, by its path.
    std::map<std::string, std::string> Files() const;
    /// The addresses in the site's pages and scripts that a case-sensitive server could not serve.
    std::vector<std::string> BrokenLinks() const;
};

/// The bytes of every file of a site, by its path.
std::map<std::string, std::string> SiteFiles(const Path& site);
/// The addresses in a site's pages and scripts that a case-sensitive server could not serve.
std::vector<std::string> BrokenLinks(const Path& site);

}  // namespace kuralim::kit
