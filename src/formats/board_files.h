#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "base/ini_text.h"
#include "base/path.h"

// The bulletin boards on disk. See docs/server-files.md.

namespace kuralim {

inline constexpr char kPostSection[] = "BBS2";
inline constexpr std::int32_t kWholeSchoolClass = -1;
inline constexpr std::int32_t kTeachersClass = -2;

/// <dataRoot>\BBS\BBS.INI
Path BoardDirectoryFile(const Path& dataRoot);
/// <dataRoot>\BBS\<shortName>.INI
Path BoardFile(const Path& dataRoot, const Sjis& shortName);
/// <networkRoot>\BBS\<shortName>, which holds the posts' notes.
Path BoardNoteFolder(const Path& networkRoot, const Sjis& shortName);

/// One [Group n] of the board directory, as written there.
struct BoardGroup {
    int number = 0;
    Sjis shortName;
    Sjis name;
    std::int32_t classCode = 0;  ///< A grade, grade * 100 + class, kWholeSchoolClass, kTeachersClass, or 0.
    Sjis mailList;
    Sjis update;  ///< The date stamp of the last change; "0" when there is none.

    Sjis Section() const;
};

/// Groups 1 to GroupCount, also those that are empty.
std::vector<BoardGroup> ReadBoardGroups(const IniText& directory);

/// The value of a key "BBSnnnnnnn" (a post) or "DELnnnnnnn" (a removed one) in a board file.
struct PostEntry {
    Sjis author;  ///< The user ID as written; "99999" for a post from the Internet.
    std::int32_t readCount = 0;
    Sjis record;

    /// Nothing for a value that is cut short.
    static std::optional<PostEntry> Parse(const Sjis& value);
    Sjis Value() const;
};

/// The key of a live post.
Sjis PostKey(std::int32_t number);
/// The live posts of a board file by number. A damaged entry hides no other; a key of another shape than PostKey's is
/// no post.
std::map<std::int32_t, PostEntry> ReadPosts(const IniText& boardFile);

}  // namespace kuralim
