#include "client/map/map_data.h"

#include <algorithm>

#include "client/map/card_painter.h"

namespace kuralim::client {
namespace {

constexpr QPoint kFirstDefaultPlace{10, 0};
constexpr int kColumnGap = 8;

/// Entries without a place are stacked in columns from the left.
QPoint NextDefaultPlace(QPoint place, QSize card) {
    const int below = place.y() + card.height();
    return below > kMapSize.height() - card.height() ? QPoint(place.x() + card.width() + kColumnGap, 0)
                                                     : QPoint(place.x(), below);
}

Sjis PositionRecord(const CInfoMapCard& card) {
    return RecordOf(TagEntry("MAJR", Sjis::Number(card.number.major)) +
                    TagEntry("MAPX", Sjis::Number(card.position.x() + 1)) +
                    TagEntry("MAPY", Sjis::Number(card.position.y() + 1)));
}

}  // namespace

void MapData::LoadMapTags() {
    ServerLink& link = m_database.Link();
    if (link.Accepts(CommandLine(CommandCode::DbMapTagLoad))) {
        m_settings.Apply(CTagRecord::From(link.NetRecvFrame().value_or(Sjis())));
    }
}

bool MapData::SaveMapTags(const MapSettings& settings) {
    const bool stored = m_database.Link().Accepts(CommandLine(CommandCode::DbMapTagSave, settings.Text()));
    if (stored) {
        m_settings = settings;
    }
    return stored;
}

int MapData::IndexOf(int major) const {
    const auto card = std::ranges::find(m_cards, major, [](const CInfoCard& each) { return each.number.major; });
    return card == m_cards.end() ? kNoCard : static_cast<int>(card - m_cards.begin());
}

bool MapData::LoadRecords() {
    m_cards.clear();
    m_bookmarks = m_database.LoadBookmarks();
    std::optional<Entries> parents =
        m_database.Link().Accepts(CommandLine(CommandCode::DbCheck)) ? m_database.AllParents() : std::nullopt;
    if (!parents) {
        return false;
    }
    PlaceCards(std::move(*parents));
    RecountChildren();
    return true;
}

void MapData::Prepare(CInfoCard& card) const {
    card.label = card.MakeLabel(m_settings);
    card.bookmarked = m_bookmarks.contains(card.number);
}

void MapData::PlaceCards(Entries entries) {
    QPoint defaultPlace = kFirstDefaultPlace;
    for (CTagRecord& entry : entries) {
        if (entry.empty() || IsDeleted(entry)) {
            continue;
        }
        CInfoMapCard& card = m_cards.emplace_back(std::move(entry), defaultPlace);
        Prepare(card);
        if (!card.HasStoredPosition()) {
            defaultPlace = NextDefaultPlace(defaultPlace, CalcCardSize(m_settings));
        }
    }
}

void MapData::RecountChildren() {
    // The count in a parent's record includes deleted children, so only a zero can be believed.
    for (CInfoMapCard& card : m_cards) {
        if (card.childCount > 0) {
            LoadChildList(card);
        }
    }
}

std::vector<CInfoCardRow> MapData::LoadChildList(CInfoMapCard& parent) {
    std::vector<CInfoCardRow> rows;
    if (std::optional<Entries> children = m_database.AllChildren(parent.number.major)) {
        for (CTagRecord& child : *children) {
            if (!child.empty() && !IsDeleted(child)) {
                Prepare(rows.emplace_back(std::move(child)));
            }
        }
        parent.childCount = static_cast<int>(rows.size());
    }
    return rows;
}

void MapData::ToggleBookmark(CInfoCard& card) {
    if (m_database.ToggleBookmark(card.record, m_session)) {
        m_bookmarks = m_database.LoadBookmarks();
        card.bookmarked = m_bookmarks.contains(card.number);
    }
}

bool MapData::WritePositions() {
    ServerLink& link = m_database.Link();
    std::vector<CTagRecord> news;
    const bool sent = SendPositions();
    while (const std::optional<Sjis> frame = sent ? link.NetRecvFrame() : std::nullopt) {
        news.push_back(CTagRecord::From(*frame));
    }
    // A server that cannot store a move hangs up.
    if (!sent || !link.IsConnected()) {
        RestorePositions();
        return false;
    }
    for (const CTagRecord& move : news) {
        ParsePositionReply(move);
    }
    for (CInfoMapCard& card : m_cards) {
        card.savedPosition = card.position;
    }
    return true;
}

bool MapData::SendPositions() {
    ServerLink& link = m_database.Link();
    if (!link.Accepts(CommandLine(CommandCode::DbMapWrite))) {
        return false;
    }
    for (const CInfoMapCard& card : m_cards) {
        if (card.IsMoved()) {
            link.NetSendFrame(PositionRecord(card));
        }
    }
    return link.SendData({});
}

void MapData::ParsePositionReply(const CTagRecord& move) {
    if (const int index = IndexOf(move.Number("MAJR")); index != kNoCard) {
        m_cards[index].position = CInfoMapCard(move, m_cards[index].position).position;
    }
}

void MapData::RestorePositions() {
    for (CInfoMapCard& card : m_cards) {
        card.position = card.savedPosition;
    }
}

}  // namespace kuralim::client
