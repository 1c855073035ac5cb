#pragma once

#include <memory>

#include "client/databases/keyword_slots.h"
#include "client/databases/map_screen.h"
#include "client/shell/frame/screen.h"

namespace kuralim::client {

class RecordList;

/// The screen of one database: searching, reading, answering, copying and adding entries, and its information map.
class CDatabaseDlg : public Screen {
public:
    /// Without `makeMap` the screen works without the map.
    CDatabaseDlg(QWidget* parent, ClientState& state, const CurrentDatabase& database, const MapFactory& makeMap);

    void reject() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    /// The entry that the viewer showed last, which an answer refers to.
    struct Viewed {
        int parent = 0;
        Sjis title;
    };

    void AddButtons();
    void LayOutBody();
    void ShowListState();

    void KeywordSearchButton();
    void NewInformationButton();
    void AddInformationButton();
    void CopyToNoteFolder();
    void Decide() override;

    void CreateMap(const MapFactory& makeMap);
    bool IsOnMap() const { return m_map && !m_map->isHidden(); }
    void ShowMap();
    void LeaveMap();
    void SwitchToMap(bool shown);

    // The viewer and the editor, in database_answers.cpp.
    bool OpenSelected();
    bool OpenInViewer(const CTagRecord& entry);
    bool OpenFromMap(const CTagRecord& entry);
    void OnCommand(const desktop::WindowCommand& command) override;
    void StartAnswer();
    void FileAnswer();
    void FollowJump(EntryNumber target);

    OpenDatabase m_database;
    KeywordSlots m_searchKeywords;
    std::optional<Viewed> m_viewed;
    /// The parent of the answer that is being written.
    int m_answeredParent = 0;

    RecordList* m_entries;
    QLabel* m_parentTotal;
    QLabel* m_childTotal;
    QPushButton* m_listButton = nullptr;
    QPushButton* m_mapButton = nullptr;
    desktop::PictureButton* m_familyButton = nullptr;
    /// Not left to Qt, since it must go before the database.
    std::unique_ptr<MapScreen> m_map;
};

}  // namespace kuralim::client
