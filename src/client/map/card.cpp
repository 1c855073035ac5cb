#include "client/map/card.h"

#include <algorithm>

#include "base/format.h"

namespace kuralim::client {
namespace {

Sjis GetKindText(const CTagRecord& entry) {
    const Sjis& kind = entry.Get("CAT1");
    return Format("種類    : %s", kind.empty() ? Sjis("--------") : kind);
}

Sjis GetDateText(const CTagRecord& entry) {
    const Sjis& date = entry.Get("DATE");
    if (date.empty()) {
        return {};
    }
    return Format("日付    : %s年 %d月 %d日", date.Left(4), date.Mid(4, 2).ToInt(), date.Mid(6, 2).ToInt());
}

Sjis GetKeywordText(const CTagRecord& entry) {
    std::vector<Sjis> keywords{entry.Get("KEY1"), entry.Get("KEY2"), entry.Get("KEY3")};
    std::erase(keywords, Sjis());
    return Format("ｷｰﾜｰﾄﾞ  : %s", Join(keywords, " "));
}

Sjis GetFromText(const CTagRecord& entry) {
    const Sjis& group = entry.Get("FRMB");
    const Sjis& name = entry.Get("FRMN");
    return Format("だれから: %s", group.empty() ? name : group + (name.empty() ? Sjis(" ?????") : " " + name));
}

int Coordinate(const CTagRecord& entry, Tag tag, int fallback) {
    return entry.Number(tag) > 0 ? entry.Number(tag) - 1 : fallback;
}

}  // namespace

QPoint OntoMap(QPoint place) {
    return {std::clamp(place.x(), 0, kMapSize.width() - 1), std::clamp(place.y(), 0, kMapSize.height() - 1)};
}

BalloonLines CInfoCard::Describe(bool showNames) const {
    return {GetKindText(record), showNames ? GetFromText(record) : GetKeywordText(record), GetDateText(record)};
}

CInfoMapCard::CInfoMapCard(CTagRecord entry, QPoint defaultPlace)
    : CInfoCard(std::move(entry)),
      position(OntoMap({Coordinate(record, "MAPX", defaultPlace.x()), Coordinate(record, "MAPY", defaultPlace.y())})),
      savedPosition(position),
      childCount(record.Number("MINC")) {}

bool CInfoMapCard::HasStoredPosition() const {
    return record.Number("MAPX") > 0 && record.Number("MAPY") > 0;
}

}  // namespace kuralim::client
