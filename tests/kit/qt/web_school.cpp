#include "kit/qt/web_school.h"

#include <QRegularExpression>
#include <filesystem>
#include <stdexcept>

#include "base/files.h"
#include "kit/school_contents.h"

namespace kuralim::kit {

WebSchool::WebSchool() {
    if (const Status installed = InstallSite(BuiltProgram("KRWEBSET").Parent()); !installed) {
        throw std::runtime_error("cannot install the site: " + installed.Message());
    }
}

void WebSchool::AddPosts(const NoteBuilder& note, const TaggedRecord& tags, int count) const {
    kit::AddPosts(*this, note, tags, count);
}

Sjis WebSchool::Page(const Path& belowRoot) const {
    return ReadText(HTTPPath() / belowRoot).ValueOr({}).Replaced("\r\n", "\n");
}

std::map<std::string, std::string> WebSchool::Files() const {
    return SiteFiles(HTTPPath());
}

std::vector<std::string> WebSchool::BrokenLinks() const {
    return kit::BrokenLinks(HTTPPath());
}

std::map<std::string, std::string> SiteFiles(const Path& site) {
    std::map<std::string, std::string> files;
    for (const auto& found : std::filesystem::recursive_directory_iterator(site.Native())) {
        if (found.is_regular_file()) {
            files[found.path()] = ReadText(Path::FromUtf8(found.path()))->Raw();
        }
    }
    return files;
}

std::vector<std::string> BrokenLinks(const Path& site) {
    const QRegularExpression address(R"((?:href="|src="|subopen\('|url[(=])([\w./-]+)["')])",
                                     QRegularExpression::CaseInsensitiveOption);
    std::vector<std::string> broken;
    for (const auto& [file, contents] : SiteFiles(site)) {
        // The links of a template count from the page that it is copied into.
        if (!file.ends_with(".htm") || file.ends_with("hed.htm")) {
            continue;
        }
        for (auto matches = address.globalMatch(QString::fromLatin1(contents.c_str())); matches.hasNext();) {
            const auto target = std::filesystem::path(file).parent_path() / matches.next().captured(1).toStdString();
            if (!std::filesystem::is_regular_file(target)) {
                broken.push_back(file + " -> " + target.string());
            }
        }
    }
    return broken;
}

}  // namespace kuralim::kit
