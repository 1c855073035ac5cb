#include "publishing/core/settings/entry.h"

#include "base/format.h"

namespace kuralim::publishing {
namespace {

Sjis NumberedKey(const Sjis& key, int number) {
    return Format("%s%04x", key, number);
}

}  // namespace

Sjis SectionName(Section section) {
    return section == Section::Boards ? Sjis("BBS") : Sjis("DB");
}

Sjis Entry::Get(const IniText& settings, const Sjis& key, const Sjis& fallback) const {
    return settings.Get(SectionName(section), NumberedKey(key, number), fallback);
}

void Entry::Set(IniText& settings, const Sjis& key, const Sjis& value) const {
    settings.Set(SectionName(section), NumberedKey(key, number), value);
}

void Entry::Remove(IniText& settings, const Sjis& key) const {
    settings.Remove(SectionName(section), NumberedKey(key, number));
}

Sjis Entry::FolderName() const {
    return Format("n%06x", number);
}

}  // namespace kuralim::publishing
