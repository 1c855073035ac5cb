#include "base/ini_text.h"

#include <algorithm>
#include <atomic>

namespace kuralim {
namespace {

/// Also takes the end-of-file mark that old editors leave.
constexpr std::string_view kBlanks = " \t\r\n\x1a";

bool IsControl(char byte) {
    return static_cast<std::uint8_t>(byte) < 0x20 || byte == 0x7F;
}

bool IsGoodName(const Sjis& name) {
    const std::string& bytes = name.Raw();
    if (bytes.empty() || bytes[0] == ';' || std::any_of(bytes.begin(), bytes.end(), IsControl)) {
        return false;
    }
    // Most names are plain ASCII, such as the thousands of numbered keys of a list, and need no walk by characters.
    if (std::none_of(bytes.begin(), bytes.end(), [](char byte) { return static_cast<std::uint8_t>(byte) >= 0x80; })) {
        return bytes.find_first_of("=[]") == std::string::npos;
    }
    // Half a character at the end would swallow the "]" that follows it.
    return (name + ']').EndsWith("]") && name.FindAnyOf("=[]") == Sjis::npos;
}

/// Without the blanks around it; the name itself when it has none, which is what nearly every caller gives.
const Sjis& WithoutBlanksAround(const Sjis& name, std::optional<Sjis>& trimmed) {
    const std::string& bytes = name.Raw();
    const bool bare = bytes.empty() || (bytes.front() != ' ' && bytes.back() != ' ');
    return bare ? name : trimmed.emplace(name.Trimmed(" "));
}

bool HasControlBytes(const Sjis& value) {
    return std::any_of(value.Raw().begin(), value.Raw().end(),
                       [](char byte) { return byte != '\t' && IsControl(byte); });
}

Sjis WithoutControlBytes(const Sjis& value) {
    std::string bytes = value.Raw();
    std::replace_if(
        bytes.begin(), bytes.end(), [](char byte) { return byte != '\t' && IsControl(byte); }, ' ');
    return Sjis::FromBytes(bytes);
}

Sjis ValueOf(const Sjis& written) {
    const Sjis value = written.Trimmed(kBlanks);
    const bool quoted =
        value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value[value.size() - 1] == value[0];
    return quoted ? value.Mid(1, value.size() - 2) : value;
}

Sjis IndexName(const Sjis& name) {
    // Every question of a file asks by name, nearly always a plain one without blanks around it: that needs no copy
    // without the blanks and no walk by characters.
    const std::string& bytes = name.Raw();
    if (!bytes.empty() && (kBlanks.find(bytes.front()) != std::string_view::npos ||
                           kBlanks.find(bytes.back()) != std::string_view::npos)) {
        return name.Trimmed(kBlanks).Upper();
    }
    if (std::any_of(bytes.begin(), bytes.end(), [](char byte) { return (byte & 0x80) != 0; })) {
        return name.Upper();
    }
    std::string upper = bytes;
    for (char& byte : upper) {
        if (byte >= 'a' && byte <= 'z') {
            byte = static_cast<char>(byte - 'a' + 'A');
        }
    }
    return Sjis::FromBytes(upper);
}

bool IsBlank(const Sjis& line) {
    return line.Raw().find_first_not_of(kBlanks) == Sjis::npos;
}

}  // namespace

IniText IniText::Parse(const Sjis& text) {
    IniText ini;
    ini.m_sections.emplace_back();
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.Find('\n', start), text.size() - 1) + 1;
        Line line{.text = text.Mid(start, end - start)};
        start = end;

        const std::size_t first = line.text.Raw().find_first_not_of(kBlanks);
        if (line.text[first] == '[') {
            const Sjis name = line.text.Mid(first + 1).Before("]").Trimmed(kBlanks);
            ini.m_sectionOfName.emplace(name.Upper(), ini.m_sections.size());
            ini.m_sections.push_back({.heading = std::move(line.text), .name = name});
            continue;
        }
        Section& section = ini.m_sections.back();
        if (const std::size_t equals = line.text.Find('='); equals != Sjis::npos && line.text[first] != ';') {
            line.key = line.text.Mid(0, equals).Trimmed(kBlanks);
            line.value = ValueOf(line.text.Mid(equals + 1));
            if (!line.key.empty()) {
                section.lineOfKey.emplace(line.key.Upper(), section.lines.size());
            }
        }
        section.lines.push_back(std::move(line));
    }
    return ini;
}

std::uint64_t IniText::NewIdentity() noexcept {
    static std::atomic<std::uint64_t> last = 0;
    return ++last;
}

IniText::IniText(const IniText& other)
    : m_sections(other.m_sections), m_sectionOfName(other.m_sectionOfName), m_revision(other.m_revision) {}

IniText::IniText(IniText&& other) noexcept
    : m_sections(std::move(other.m_sections)),
      m_sectionOfName(std::move(other.m_sectionOfName)),
      m_revision(other.m_revision),
      m_identity(std::exchange(other.m_identity, NewIdentity())) {}

IniText& IniText::operator=(const IniText& other) {
    if (this != &other) {
        const std::uint64_t revision = std::max(m_revision, other.m_revision) + 1;
        m_sections = other.m_sections;
        m_sectionOfName = other.m_sectionOfName;
        m_revision = revision;
    }
    return *this;
}

IniText& IniText::operator=(IniText&& other) noexcept {
    if (this != &other) {
        const std::uint64_t revision = std::max(m_revision, other.m_revision) + 1;
        m_sections = std::move(other.m_sections);
        m_sectionOfName = std::move(other.m_sectionOfName);
        m_revision = revision;
        // What is left of the other is no longer what it was.
        other.m_identity = NewIdentity();
    }
    return *this;
}

Sjis IniText::Text() const {
    std::string text;
    WriteText([&text](std::string_view piece) { text += piece; });
    return Sjis::FromBytes(text);
}

void IniText::WriteText(const std::function<void(std::string_view)>& write) const {
    // A call for each of a board's 20,000 lines costs more than copying them. Whole pieces keep the writes on the
    // boundaries of the kernel's pages: 300 KB written in pieces that end with a line took a fifth longer to sync.
    constexpr std::size_t kPieceSize = 64 * 1024;
    std::string buffer;
    buffer.reserve(kPieceSize);
    const auto put = [&](std::string_view bytes) {
        while (!bytes.empty()) {
            if (buffer.empty() && bytes.size() >= kPieceSize) {
                write(bytes.substr(0, kPieceSize));
                bytes.remove_prefix(kPieceSize);
                continue;
            }
            const std::size_t taken = std::min(kPieceSize - buffer.size(), bytes.size());
            buffer.append(bytes.substr(0, taken));
            bytes.remove_prefix(taken);
            if (buffer.size() == kPieceSize) {
                write(buffer);
                buffer.clear();
            }
        }
    };
    bool isEmpty = true;
    bool endsLine = false;
    const auto append = [&](const Sjis& line) {
        if (line.empty()) {
            return;
        }
        if (!isEmpty && !endsLine) {
            put("\r\n");
        }
        put(line.Raw());
        isEmpty = false;
        endsLine = line.Raw().ends_with('\n');
    };
    for (const Section& section : m_sections) {
        append(section.heading);
        for (const Line& line : section.lines) {
            append(line.text);
        }
    }
    if (!buffer.empty()) {
        write(buffer);
    }
}

bool IniText::HasText(const Sjis& text) const {
    const std::string_view expected = text.Raw();
    std::size_t matched = 0;
    bool same = true;
    WriteText([&](std::string_view piece) {
        same = same && expected.substr(matched, piece.size()) == piece;
        matched += piece.size();
    });
    return same && matched == expected.size();
}

const IniText::Section* IniText::FindSection(const Sjis& name) const {
    const auto found = m_sectionOfName.find(IndexName(name));
    return found != m_sectionOfName.end() ? &m_sections[found->second] : nullptr;
}

IniText::Section* IniText::FindSection(const Sjis& name) {
    return const_cast<Section*>(std::as_const(*this).FindSection(name));
}

IniText::Section& IniText::FindOrAddSection(const Sjis& name) {
    Sjis upper = name.Upper();
    if (const auto found = m_sectionOfName.find(upper); found != m_sectionOfName.end()) {
        return m_sections[found->second];
    }
    m_sectionOfName.emplace(std::move(upper), m_sections.size());
    m_sections.push_back({.heading = "[" + name + "]\r\n", .name = name});
    ++m_revision;
    return m_sections.back();
}

std::optional<Sjis> IniText::Find(const Sjis& section, const Sjis& key) const {
    if (const Section* found = FindSection(section)) {
        if (const auto line = found->lineOfKey.find(IndexName(key)); line != found->lineOfKey.end()) {
            return found->lines[line->second].value;
        }
    }
    return std::nullopt;
}

Sjis IniText::Get(const Sjis& section, const Sjis& key, const Sjis& fallback) const {
    return Find(section, key).value_or(fallback);
}

int IniText::GetInt(const Sjis& section, const Sjis& key, int fallback) const {
    const Sjis value = Get(section, key);
    return value.empty() ? fallback : value.ToInt();
}

bool IniText::IsOn(const Sjis& section, const Sjis& key, bool fallback) const {
    const std::optional<Sjis> value = Find(section, key);
    return value ? value->EqualsNoCase("ON") : fallback;
}

std::vector<Sjis> IniText::Sections() const {
    std::vector<Sjis> names;
    for (const Section& section : m_sections) {
        if (!section.heading.empty() && FindSection(section.name) == &section) {
            names.push_back(section.name);
        }
    }
    return names;
}

std::vector<Sjis> IniText::Keys(const Sjis& section) const {
    std::vector<Sjis> keys;
    for (Entry& entry : Entries(section)) {
        keys.push_back(std::move(entry.key));
    }
    return keys;
}

std::vector<IniText::Entry> IniText::Entries(const Sjis& section) const {
    std::vector<Entry> entries;
    VisitEntries(section, [&](const Sjis& key, const Sjis& value) { entries.push_back({key, value}); });
    return entries;
}

void IniText::VisitEntries(const Sjis& section,
                           const std::function<void(const Sjis& key, const Sjis& value)>& visit) const {
    if (const Section* found = FindSection(section)) {
        // Only a key that comes twice needs looking up, to pass over its second line: a mailbox of thousands of mails
        // is counted for every mail that comes.
        const auto keyed =
            std::count_if(found->lines.begin(), found->lines.end(), [](const Line& line) { return !line.key.empty(); });
        const bool hasDoubles = static_cast<std::size_t>(keyed) != found->lineOfKey.size();
        for (std::size_t i = 0; i < found->lines.size(); ++i) {
            if (const Line& line = found->lines[i];
                !line.key.empty() && (!hasDoubles || found->lineOfKey.at(line.key.Upper()) == i)) {
                visit(line.key, line.value);
            }
        }
    }
}

std::vector<Sjis> IniText::Lines(const Sjis& section) const {
    std::vector<Sjis> lines;
    if (const Section* found = FindSection(section)) {
        for (const Line& line : found->lines) {
            if (Sjis text = line.text.Trimmed(kBlanks); !text.empty() && text[0] != ';') {
                lines.push_back(std::move(text));
            }
        }
    }
    return lines;
}

bool IniText::Set(const Sjis& section, const Sjis& key, const Sjis& value) {
    std::optional<Sjis> trimmedSection;
    std::optional<Sjis> trimmedKey;
    const Sjis& sectionName = WithoutBlanksAround(section, trimmedSection);
    const Sjis& keyName = WithoutBlanksAround(key, trimmedKey);
    if (!IsGoodName(sectionName) || !IsGoodName(keyName)) {
        return false;
    }
    Section& target = FindOrAddSection(sectionName);
    auto place = target.lineOfKey.find(keyName.Upper());
    if (place == target.lineOfKey.end()) {
        // Before the blank lines that part this section from the next; no entry lies behind those.
        const auto last = std::find_if(target.lines.rbegin(), target.lines.rend(),
                                       [](const Line& line) { return !IsBlank(line.text); });
        const auto added = target.lines.insert(last.base(), Line{.key = keyName});
        place = target.lineOfKey.emplace(keyName.Upper(), added - target.lines.begin()).first;
    }
    Line& line = target.lines[place->second];
    // A list of thousands is written back whole with most of its lines as they were: those cost no copy.
    std::optional<Sjis> cleaned;
    const Sjis& written = HasControlBytes(value) ? cleaned.emplace(WithoutControlBytes(value)) : value;
    const std::string_view now = line.text.Raw();
    const std::string_view name = line.key.Raw();
    const bool unchanged = now.size() == name.size() + written.size() + 3 && now.starts_with(name) &&
                           now[name.size()] == '=' && now.substr(name.size() + 1, written.size()) == written.Raw() &&
                           now.ends_with("\r\n");
    if (!unchanged) {
        line.text = line.key + "=" + written + "\r\n";
        line.value = ValueOf(written);
        ++m_revision;
    }
    return true;
}

bool IniText::SetInt(const Sjis& section, const Sjis& key, std::int64_t value) {
    return Set(section, key, Sjis::Number(value));
}

bool IniText::SetSection(const Sjis& section, const std::vector<Entry>& entries) {
    const auto isGood = [](const Entry& entry) { return IsGoodName(entry.key.Trimmed(" ")); };
    if (!IsGoodName(section.Trimmed(" ")) || !std::all_of(entries.begin(), entries.end(), isGood)) {
        return false;
    }
    Section& target = FindOrAddSection(section.Trimmed(" "));
    const std::uint64_t revision = m_revision;
    const std::vector<Line> before = std::move(target.lines);
    target.lines.clear();
    target.lineOfKey.clear();
    for (const Entry& entry : entries) {
        Set(section, entry.key, entry.value);
    }
    const auto sameText = [](const Line& one, const Line& other) { return one.text == other.text; };
    m_revision = std::ranges::equal(before, target.lines, sameText) ? revision : revision + 1;
    return true;
}

void IniText::Remove(const Sjis& section, const Sjis& key) {
    Section* target = FindSection(section);
    const Sjis name = IndexName(key);
    if (!target || target->lineOfKey.erase(name) == 0) {
        return;
    }
    // Doubles go too, or the next one would take its place.
    for (Line& line : target->lines) {
        if (line.key.EqualsNoCase(name)) {
            line = {};
        }
    }
    ++m_revision;
}

void IniText::RemoveSection(const Sjis& section) {
    const Sjis name = IndexName(section);
    if (m_sectionOfName.erase(name) == 0) {
        return;
    }
    for (Section& candidate : m_sections) {
        if (!candidate.heading.empty() && candidate.name.EqualsNoCase(name)) {
            candidate = {};
        }
    }
    ++m_revision;
}

}  // namespace kuralim
