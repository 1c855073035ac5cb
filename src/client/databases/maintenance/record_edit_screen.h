#pragma once

#include "client/databases/maintenance/own_entries.h"
#include "client/shell/frame/screen.h"

namespace kuralim::client {

class KeywordPicker;
class KindPicker;
class NotePicker;
class RowList;

/// Deletes and restores entries, changes their kinds and keywords, and exchanges their notes. Every change goes to the
/// server at once.
class CRecordEditDlg : public Screen {
public:
    CRecordEditDlg(QWidget* parent, ClientState& state, const CurrentDatabase& database);

    /// False, after telling the user, when there is nothing to maintain.
    bool LoadRecords();

    int exec() override { return LoadRecords() ? Screen::exec() : Rejected; }

private:
    enum class Mode { Deleting, ChangingKind, ChangingKeywords, ChoosingEntry, ChoosingNote };

    void AddButtons();
    void LayOutBody();
    void ConnectControls();
    void EnterMode(Mode mode);
    void ShowMode();
    void ShowGuide();
    void ShowEntryKeywords();
    void Decide() override;

    // What the user does with an entry, in record_edit_actions.cpp.
    std::optional<CTagRecord> EntryToChange(const Sjis& notOwn, const Sjis& deletedCaption, const Sjis& deleted);
    std::optional<CTagRecord> EntryForKeywords();
    void DeleteOrRestore();
    Sjis DeleteQuestion(const CTagRecord& entry);
    void ChangeKind();
    void ToggleKeyword();
    void CommitKeywords();
    void PickExchangeRecord();
    void ExchangeNote();
    void ShowEntry(const CTagRecord& entry);
    void ShowDone(const Sjis& hiragana, const Sjis& kanji);
    void ShowRefusal();

    OpenDatabase m_database;
    OwnEntries m_entries;
    Mode m_mode = Mode::Deleting;

    QLabel* m_name;
    RowList* m_list;
    KindPicker* m_kinds;
    KeywordPicker* m_keywords;
    NotePicker* m_notes;
    QPushButton* m_next = nullptr;
};

}  // namespace kuralim::client
