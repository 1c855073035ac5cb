#include "base/path.h"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <ostream>

#include "base/native.h"
#include "base/places.h"

namespace kuralim {
namespace {

constexpr std::string_view kSeparators = "\\/";
constexpr std::size_t npos = std::string::npos;

bool IsSeparator(char byte) {
    return byte == '\\' || byte == '/';
}

bool IsLetter(char byte) {
    return (byte | 0x20) >= 'a' && (byte | 0x20) <= 'z';
}

bool SameName(std::string_view left, std::string_view right) {
    return std::equal(left.begin(), left.end(), right.begin(), right.end(),
                      [](char a, char b) { return a == b || (IsLetter(a) && (a ^ b) == 0x20); });
}

std::vector<std::string_view> SplitNames(std::string_view path) {
    std::vector<std::string_view> names;
    for (std::size_t start = 0; start < path.size();) {
        const std::size_t end = std::min(path.find_first_of(kSeparators, start), path.size());
        if (const std::string_view name = path.substr(start, end - start); !name.empty() && name != ".") {
            names.push_back(name);
        }
        start = end + 1;
    }
    return names;
}

bool NameExists(const std::string& name) {
    struct stat about {};
    return ::lstat(name.c_str(), &about) == 0;
}

/// About how many names a folder holds, told by its size without listing it.
std::size_t RoughNameCount(const std::string& folder) {
    constexpr std::size_t kBytesPerName = 32;
    struct stat about {};
    return ::stat(folder.c_str(), &about) == 0 ? static_cast<std::size_t>(about.st_size) / kBytesPerName : 0;
}

/// Whether looking for each spelling of a name costs less than listing the folder: a board's UPLOAD.NTD has 512.
bool IsCheaperToTry(std::size_t letters, const std::string& folder) {
    constexpr std::size_t kMostLetters = 20;
    constexpr std::size_t kLookUpsPerListedName = 8;
    return letters <= kMostLetters && (std::size_t{1} << letters) * kLookUpsPerListedName <= RoughNameCount(folder);
}

/// The spelling under which `folder` (empty, or ending in "/") holds `name`; empty if it does not. `isMissing` says
/// that the name as given has just been looked for.
std::string FindSpelling(const std::string& folder, std::string name, bool isMissing = false) {
    if (!isMissing && NameExists(folder + name)) {
        return name;
    }
    std::vector<std::size_t> letters;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (IsLetter(name[i])) {
            letters.push_back(i);
        }
    }
    // Listing thousands of notes for each new one would be quadratic, and their names have few letters.
    if (letters.empty() || IsCheaperToTry(letters.size(), folder + ".")) {
        for (unsigned step = 1; step < 1U << letters.size(); ++step) {
            name[letters[std::countr_zero(step)]] ^= 0x20;  // A Gray code: every spelling once.
            if (NameExists(folder + name)) {
                return name;
            }
        }
        return {};
    }
    std::string found;
    for (const std::string& candidate : native::ListNames(folder + ".").ValueOr({})) {
        if (SameName(candidate, name) && (found.empty() || candidate < found)) {
            found = candidate;
        }
    }
    return found;
}

/// For a name that is not there as given.
std::string Respell(const std::string& name) {
    // Mostly a new file in a folder spelt right: its folder need not be looked for name by name.
    const std::size_t slash = name.rfind('/');
    const bool isPlain = name.find("//") == npos && name.find("/./") == npos && !name.starts_with("./");
    if (slash != npos && slash > 0 && isPlain && NameExists(name.substr(0, slash))) {
        const std::string found = FindSpelling(name.substr(0, slash + 1), name.substr(slash + 1), true);
        return found.empty() ? name : name.substr(0, slash + 1) + found;
    }
    std::string spelt = name.starts_with('/') ? "/" : "";
    bool exists = true;
    for (const std::string_view given : SplitNames(name)) {
        if (!spelt.empty() && !spelt.ends_with('/')) {
            spelt += '/';
        }
        const std::string found = exists ? FindSpelling(spelt, std::string(given)) : std::string();
        exists = !found.empty();
        spelt += exists ? found : given;
    }
    return spelt;
}

std::size_t RootLength(const Path& path) {
    const std::size_t drive = path.Drive() ? 2 : 0;
    return drive + (drive < path.Utf8().size() && IsSeparator(path.Utf8()[drive]) ? 1 : 0);
}

/// Where the last name starts and ends, leaving out separators behind it.
std::pair<std::size_t, std::size_t> LastName(const Path& path) {
    const std::size_t root = RootLength(path);
    const std::size_t end = std::max(path.Utf8().find_last_not_of(kSeparators) + 1, root);
    return {std::max(std::string_view(path.Utf8()).substr(0, end).find_last_of(kSeparators) + 1, root), end};
}

bool HasForbiddenByte(const Sjis& text) {
    const ByteView bytes = text.View();
    return std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b < 0x20 || b == 0x7F || b == ':'; });
}

}  // namespace

Path Path::FromUtf8(std::string utf8) {
    Path path;
    path.m_utf8 = std::move(utf8);
    return path;
}

std::string Path::Native() const {
    bool there = false;
    return Native(there);
}

std::string Path::Native(bool& there) const {
    there = false;
    if (m_isKnown) {
        std::string leaf = Leaf().m_utf8;
        std::replace(leaf.begin(), leaf.end(), '\0', '?');
        const std::string folder = Parent().Native();
        return folder.empty() ? leaf : folder.ends_with('/') ? folder + leaf : folder + "/" + leaf;
    }
    std::string name = Drive() ? DriveFolder(Drive()).m_utf8 + "/" + m_utf8.substr(2) : m_utf8;
    std::replace(name.begin(), name.end(), '\\', '/');
    // A system call would stop at a zero byte, and so reach another file.
    std::replace(name.begin(), name.end(), '\0', '?');
    while (name.size() > 1 && name.ends_with('/')) {
        name.pop_back();
    }
    if (name.empty()) {
        return name;
    }
    there = NameExists(name);
    return there ? name : Respell(name);
}

Path Path::Known() const {
    Path known = *this;
    known.m_isKnown = !Leaf().empty();
    return known;
}

Path Path::operator/(const Path& below) const {
    if (empty() || below.empty()) {
        return empty() ? below : *this;
    }
    std::string joined = m_utf8;
    if (!IsSeparator(joined.back())) {
        joined += joined.find('/') != npos && joined.find('\\') == npos ? '/' : '\\';
    }
    const std::size_t start = std::min(below.m_utf8.find_first_not_of(kSeparators), below.m_utf8.size());
    return FromUtf8(joined.append(below.m_utf8, start));
}

Path Path::Parent() const {
    const std::string folder = m_utf8.substr(0, LastName(*this).first);
    return FromUtf8(folder.substr(0, std::max(folder.find_last_not_of(kSeparators) + 1, RootLength(*this))));
}

Path Path::Leaf() const {
    const auto [start, end] = LastName(*this);
    return FromUtf8(m_utf8.substr(start, end - start));
}

Sjis Path::Stem() const {
    const Sjis name = Name();
    return name.Mid(0, name.FindLast('.'));
}

Sjis Path::Extension() const {
    const Sjis name = Name();
    return name.Mid(name.FindLast('.'));
}

Path Path::WithExtension(const Sjis& extension) const {
    const auto [start, end] = LastName(*this);
    const std::size_t dot = m_utf8.rfind('.');
    return FromUtf8(m_utf8.substr(0, dot != npos && dot >= start ? dot : end)) + extension;
}

std::vector<Sjis> Path::Components() const {
    std::vector<Sjis> components;
    for (const std::string_view name : SplitNames(m_utf8)) {
        components.push_back(Sjis::FromUtf8(name));
    }
    return components;
}

bool Path::IsAbsolute() const {
    return RootLength(*this) > 0;
}

char Path::Drive() const {
    return m_utf8.size() >= 2 && IsLetter(m_utf8[0]) && m_utf8[1] == ':' ? static_cast<char>(m_utf8[0] & ~0x20) : '\0';
}

bool Path::SameAs(const Path& other) const {
    const auto mine = SplitNames(m_utf8);
    const auto theirs = SplitNames(other.m_utf8);
    return IsAbsolute() == other.IsAbsolute() &&
           std::equal(mine.begin(), mine.end(), theirs.begin(), theirs.end(), SameName);
}

bool Path::IsWithin(const Path& folder) const {
    const auto mine = SplitNames(m_utf8);
    const auto above = SplitNames(folder.m_utf8);
    return !folder.empty() && IsAbsolute() == folder.IsAbsolute() && mine.size() >= above.size() &&
           std::equal(above.begin(), above.end(), mine.begin(), SameName) &&
           std::find(mine.begin() + std::ssize(above), mine.end(), "..") == mine.end();
}

bool IsPlainName(const Sjis& name) {
    return !name.empty() && name != "." && !name.Contains("..") && name.FindAnyOf(kSeparators) == npos &&
           !HasForbiddenByte(name);
}

bool IsSafeRelativePath(const Sjis& text) {
    const std::vector<Sjis> names = text.Words(kSeparators);
    return !IsSeparator(text[0]) && !HasForbiddenByte(text) &&
           std::find(names.begin(), names.end(), Sjis("..")) == names.end();
}

bool MatchesWildcard(const Sjis& name, const Sjis& pattern) {
    if (pattern == "*" || pattern == "*.*") {
        return true;
    }
    const std::vector<std::uint16_t> text = name.Upper().Codes();
    const std::vector<std::uint16_t> wanted = pattern.Upper().Codes();
    std::size_t next = 0;
    std::size_t afterStar = npos;
    std::size_t starEnd = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (next < wanted.size() && wanted[next] == '*') {
            afterStar = ++next;
            starEnd = i;
        } else if (next < wanted.size() && (wanted[next] == '?' || wanted[next] == text[i])) {
            ++next;
            ++i;
        } else if (afterStar != npos) {
            next = afterStar;
            i = ++starEnd;
        } else {
            return false;
        }
    }
    return std::all_of(wanted.begin() + static_cast<std::ptrdiff_t>(next), wanted.end(),
                       [](std::uint16_t code) { return code == '*'; });
}

std::ostream& operator<<(std::ostream& stream, const Path& path) {
    return stream << path.Utf8();
}

}  // namespace kuralim
