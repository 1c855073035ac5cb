#include "client/shell/lists/listed_text.h"

#include "base/format.h"
#include "formats/japanese_text.h"
#include "formats/prefectures.h"

namespace kuralim::client {

Sjis ListedDay(const Sjis& stamp) {
    if (stamp.empty()) {
        return {};
    }
    return Format("%4s.%02d.%02d", stamp.Mid(0, 4), stamp.Mid(4, 2).ToInt(), stamp.Mid(6, 2).ToInt());
}

Sjis ListedTime(const Sjis& stamp) {
    return stamp.empty() ? Sjis() : Format("%s %s:%s", ListedDay(stamp), stamp.Mid(8, 2), stamp.Mid(10, 2));
}

Sjis WithoutCentury(const Sjis& date) {
    return date.Mid(2);
}

Sjis CompactName(const Sjis& name) {
    return RemoveBlanks(ToHalfWidthKanaAll(name));
}

Sjis OtherSchoolPlace(const CTagRecord& header, const Sjis& schoolName) {
    const Sjis& prefecture = header.Get("SCLP");
    const Sjis place = Format("%s %s", schoolName, header.Get("FRMB"));
    return ToHalfWidthKanaAll(prefecture == "その他" ? place : ShortPrefecture(prefecture) + " " + place);
}

Sjis ShortSchoolName(const Sjis& name) {
    static const std::vector<std::pair<Sjis, Sjis>> endings = {
        {"小学校", "小"},     {"中学校", "中"}, {"教育委員会", "教委"}, {"高等学校", "高"},
        {"短期大学", "短大"}, {"大学", "大"},   {"高校", "高"},
    };
    for (const auto& [ending, shortEnding] : endings) {
        if (name.EndsWith(ending)) {
            return name.Left(name.size() - ending.size()) + shortEnding;
        }
    }
    return name;
}

}  // namespace kuralim::client
