#pragma once

#include <vector>

#include "client/map/card.h"

namespace kuralim::client {

/// The cards and settings of the open database's map, and the exchanges that keep them in step with the server.
/// Other users' moves arrive only with a reload, or in answer to one's own.
class MapData {
public:
    static constexpr int kNoCard = -1;

    MapData(OpenDatabase& database, const Session& session) : m_database(database), m_session(session) {}

    const MapSettings& Settings() const { return m_settings; }
    /// Without stored settings the present ones stay.
    void LoadMapTags();
    /// They take effect only when the server has stored them. The cards then need reloading.
    bool SaveMapTags(const MapSettings& settings);

    /// The parents that are not deleted, later ones lying on top.
    std::vector<CInfoMapCard>& Cards() { return m_cards; }
    const std::vector<CInfoMapCard>& Cards() const { return m_cards; }
    int IndexOf(int major) const;
    /// Also the bookmarks and the numbers of children. A failure leaves the map empty.
    bool LoadRecords();

    /// The children that are not deleted. Brings the parent's count up to date.
    std::vector<CInfoCardRow> LoadChildList(CInfoMapCard& parent);
    /// The card changes only when the server agrees.
    void ToggleBookmark(CInfoCard& card);

    /// Stores the places of the moved cards and takes over what others have moved. On failure the cards go back.
    bool WritePositions();
    void RestorePositions();

private:
    void Prepare(CInfoCard& card) const;
    void PlaceCards(Entries entries);
    void RecountChildren();
    bool SendPositions();
    void ParsePositionReply(const CTagRecord& move);

    OpenDatabase& m_database;
    const Session& m_session;
    MapSettings m_settings;
    std::set<EntryNumber> m_bookmarks;
    std::vector<CInfoMapCard> m_cards;
};

}  // namespace kuralim::client
