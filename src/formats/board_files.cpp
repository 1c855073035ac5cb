#include "formats/board_files.h"

#include <algorithm>

#include "base/format.h"
#include "formats/numbered_key.h"

namespace kuralim {
namespace {

/// Keeps a damaged GroupCount from taking all memory.
constexpr int kMaxGroups = 100000;

}  // namespace

Path BoardDirectoryFile(const Path& dataRoot) {
    return dataRoot / "BBS" / "BBS.INI";
}

Path BoardFile(const Path& dataRoot, const Sjis& shortName) {
    return dataRoot / "BBS" / (shortName + ".INI");
}

Path BoardNoteFolder(const Path& networkRoot, const Sjis& shortName) {
    return networkRoot / "BBS" / shortName;
}

Sjis BoardGroup::Section() const {
    return Format("Group %d", number);
}

std::vector<BoardGroup> ReadBoardGroups(const IniText& directory) {
    std::vector<BoardGroup> groups;
    const int count = std::min(directory.GetInt("System", "GroupCount"), kMaxGroups);
    for (int number = 1; number <= count; ++number) {
        BoardGroup& group = groups.emplace_back();
        group.number = number;
        const Sjis section = group.Section();
        group.shortName = directory.Get(section, "ShortName");
        group.name = directory.Get(section, "Name");
        group.classCode = directory.GetInt(section, "Class");
        group.mailList = directory.Get(section, "MailList");
        group.update = directory.Get(section, "Update", "0");
    }
    return groups;
}

std::optional<PostEntry> PostEntry::Parse(const Sjis& value) {
    const std::string& bytes = value.Raw();
    const std::size_t first = bytes.find(',');
    const std::size_t second = first == std::string::npos ? first : bytes.find(',', first + 1);
    if (second == std::string::npos || !bytes.ends_with("++++")) {
        return std::nullopt;
    }
    return PostEntry{value.Mid(0, first), value.Mid(first + 1, second - first - 1).ToInt(), value.Mid(second + 1)};
}

Sjis PostEntry::Value() const {
    return Format("%s,%d,%s", author, readCount, record);
}

Sjis PostKey(std::int32_t number) {
    return Format("BBS%07d", number);
}

std::map<std::int32_t, PostEntry> ReadPosts(const IniText& boardFile) {
    std::map<std::int32_t, PostEntry> posts;
    for (const IniText::Entry& entry : boardFile.Entries(kPostSection)) {
        if (const std::optional<std::int32_t> number = NumberedKey(entry.key, "BBS")) {
            if (std::optional<PostEntry> post = PostEntry::Parse(entry.value)) {
                posts.emplace(*number, std::move(*post));
            }
        }
    }
    return posts;
}

}  // namespace kuralim
