#include "roster/core/editing/name_replacement.h"

#include <algorithm>
#include <map>

#include "base/format.h"
#include "formats/japanese_text.h"
#include "roster/core/editing/names.h"

namespace kuralim::roster {

std::vector<NamePair> ReadNamePairs(const Sjis& text) {
    std::vector<NamePair> pairs;
    for (const Sjis& line : text.Replaced("\"", "").Lines()) {
        const Sjis separator = line.Contains("\t") ? Sjis("\t") : Sjis(",");
        const Sjis rest = line.After(separator);
        const NamePair pair{RemoveBlanks(line.Before(separator)),
                            NormalizeMemberName(BeforeControl(rest.Contains("\t") ? rest : rest.Before(",")))};
        if (!pair.kana.empty() && !pair.kanji.empty()) {
            pairs.push_back(pair);
        }
    }
    return pairs;
}

Status ApplyNamePairs(const School& school, const ClassRange& range, const std::vector<NamePair>& pairs,
                      const ChooseKanjiName& choose) {
    std::map<Sjis, std::vector<Sjis>> unused;
    for (const NamePair& pair : pairs) {
        std::vector<Sjis>& names = unused[pair.kana];
        names.insert(std::upper_bound(names.begin(), names.end(), pair.kanji), pair.kanji);
    }
    return RosterFiles::Change(school, [&](RosterFiles& files) {
        for (const RosterMember& member : files.current.Members()) {
            const Sjis kana = RemoveBlanks(member.name);
            std::vector<Sjis>& names = unused[kana];
            if (!range.Contains(member.ClassCode()) || names.empty()) {
                continue;
            }
            const Sjis question = Format("%s%d番 %sの変更する名前を選んでください。",
                                         files.NameOfClass(member.ClassCode()), member.Seat(), kana);
            if (const std::optional<std::size_t> chosen = names.size() == 1 ? 0 : choose(question, names)) {
                for (MemberFile* file : {&files.current, &files.newcomers, &files.lastYear}) {
                    file->Rename(member.key, names.at(*chosen));
                }
                names.erase(names.begin() + static_cast<std::ptrdiff_t>(*chosen));
            }
        }
    });
}

}  // namespace kuralim::roster
