#include "server/store/keyword_list.h"

#include <algorithm>
#include <limits>
#include <string>

#include "base/format.h"
#include "server/store/index_record.h"

namespace kuralim::server {
namespace {

/// Keys are numbered with four digits.
constexpr int kMaxEntries = 9999;
constexpr size_t kMaxReadingSize = 127;
constexpr int kMaxUses = std::numeric_limits<uint16_t>::max();

/// "N0001", as Format("N%04d") gives it: a save makes three for each of thousands of entries.
Sjis numbered_key(char letter, int number) {
    std::string digits = std::to_string(number);
    digits.insert(0, digits.size() < 4 ? 4 - digits.size() : 0, '0');
    return Sjis::FromBytes(letter + digits);
}

}  // namespace

void keyword_list::attach(const Sjis& section, const Path& path) {
    m_file = Profile(path);
    m_section = section;
    m_entries.clear();
    m_savedFile.reset();
    const auto ini = m_file.Read();
    const int count = std::min(ini->GetInt(section, "Count"), kMaxEntries);
    for (int i = 1; i <= count; ++i) {
        if (const Sjis name = cut_name(ini->Get(section, Format("N%04d", i))); !name.empty()) {
            const int uses = std::clamp(ini->GetInt(section, Format("C%04d", i)), 0, kMaxUses);
            m_entries.emplace(
                name, Entry{ini->Get(section, Format("K%04d", i)).Left(kMaxReadingSize), static_cast<uint16_t>(uses)});
        }
    }
}

bool keyword_list::save() const {
    const auto write = [this](IniText& ini) {
        int number = 0;
        for (const auto& [name, entry] : m_entries) {
            ++number;
            ini.Set(m_section, numbered_key('N', number), name);
            ini.Set(m_section, numbered_key('K', number), entry.reading);
            ini.SetInt(m_section, numbered_key('C', number), entry.uses);
        }
        ini.SetInt(m_section, "Count", number);
    };
    const auto seen = [this]() -> std::optional<std::pair<std::uint64_t, std::uint64_t>> {
        const auto contents = m_file.Read();
        return contents->HasSection(m_section) ? std::optional(std::pair(contents->Identity(), contents->Revision()))
                                               : std::nullopt;
    };
    if (m_section.empty() || (m_savedFile && m_saved == m_entries && seen() == m_savedFile)) {
        return true;
    }
    if (!m_file.Change(write)) {
        m_savedFile.reset();
        return false;
    }
    m_saved = m_entries;
    m_savedFile = seen();
    return true;
}

ListResult keyword_list::add(const Sjis& name, const Sjis& reading) {
    const ListResult result = commit_with(m_entries, name, {reading});
    return result == ListResult::BothExist ? ListResult::NameExists : result;
}

ListResult keyword_list::remove(const Sjis& name) {
    Entries entries = m_entries;
    return entries.erase(cut_name(name)) != 0 ? commit(std::move(entries)) : ListResult::NoSuchEntry;
}

ListResult keyword_list::replace(const Sjis& oldName, const Sjis& newName, const Sjis& newReading) {
    Entries others = m_entries;
    const auto old = others.extract(cut_name(oldName));
    return old ? commit_with(std::move(others), newName, {newReading, old.mapped().uses}) : ListResult::NoSuchEntry;
}

/// Makes `entries` and one more the list, unless the new one collides with them.
ListResult keyword_list::commit_with(Entries entries, const Sjis& name, Entry entry) {
    if (name.Trimmed().empty()) {
        return ListResult::NoSuchEntry;
    }
    entry.reading = entry.reading.Left(kMaxReadingSize);
    const bool readingTaken =
        std::ranges::any_of(entries, [&](const auto& other) { return other.second.reading == entry.reading; });
    if (!entries.emplace(cut_name(name), std::move(entry)).second) {
        return readingTaken ? ListResult::BothExist : ListResult::NameExists;
    }
    return readingTaken ? ListResult::ReadingExists : commit(std::move(entries));
}

ListResult keyword_list::commit(Entries entries) {
    m_entries.swap(entries);
    if (save()) {
        return ListResult::Done;
    }
    m_entries.swap(entries);
    return ListResult::NotStored;
}

bool keyword_list::contains(const Sjis& name) const {
    return m_entries.contains(cut_name(name));
}

int keyword_list::use_count(const Sjis& name) const {
    const auto found = m_entries.find(cut_name(name));
    return found != m_entries.end() ? found->second.uses : 0;
}

void keyword_list::set_use_count(const Sjis& name, int count) {
    if (const Sjis key = cut_name(name); !key.empty() && (count > 0 || contains(key))) {
        Entry& entry = m_entries.try_emplace(key, Entry{key}).first->second;
        entry.uses = static_cast<uint16_t>(std::clamp(count, 0, kMaxUses));
    }
}

void keyword_list::clear_counts() {
    for (auto& [name, entry] : m_entries) {
        entry.uses = 0;
    }
}

std::vector<Sjis> keyword_list::records(Filter filter) const {
    std::multimap<Sjis, TaggedRecord> byReading;
    for (const auto& [name, entry] : m_entries) {
        if (filter == Filter::All || entry.uses != 0) {
            byReading.emplace(
                entry.reading,
                TaggedRecord{{"NAME", name}, {"KANA", entry.reading}, {"CNT ", Sjis::Number(entry.uses)}});
        }
    }
    std::vector<Sjis> texts;
    for (const auto& [reading, record] : byReading) {
        texts.push_back(*record.Build());
    }
    return texts;
}

}  // namespace kuralim::server
