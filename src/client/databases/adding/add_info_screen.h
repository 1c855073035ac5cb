#pragma once

#include "client/databases/adding/record_upload.h"
#include "client/databases/database.h"
#include "client/shell/frame/screen.h"

class QCheckBox;

namespace kuralim::client {

class EntrySummary;
class KeywordPicker;
class KindPicker;
class NotePicker;
class RowList;

/// Leads through filing a note: the note, its kind, its keywords, and whether it is a parent or whose child.
///
/// `exec` gives `Accepted` only when the server has stored the entry.
class CAddInfoDlg : public Screen {
public:
    // The results after `LeavePlacingToMap`. Nothing has been sent: the map completes `Request` and uploads it.
    static constexpr int kPlaceParent = 20;
    static constexpr int kChooseParent = 21;

    CAddInfoDlg(QWidget* parent, ClientState& state, OpenDatabase& database);

    /// For an answer that was just written: the note and its parent are not asked for.
    void HandOver(const Path& note, int parent);
    /// Ends the screen as soon as the user has said whether it is a parent or a child.
    void LeavePlacingToMap() { m_situation = Situation::Map; }

    const RecordUploadRequest& Request() const { return m_request; }
    /// The title and the user's name, for the card that is being placed.
    CTagRecord MapRecord() const;

private:
    enum class Situation { Normal, HandedOver, Map };
    enum class Step { Note, Kind, Keywords, ParentOrChild, Confirm, ChooseParent, ConfirmParent };

    void LayOutBody();
    void LoadParents();
    QWidget* NewFamilyChoice();
    void Decide() override;
    void ChooseNote();
    void MakeParent();
    void MakeChild();
    void Upload();

    void ShowStep(Step step);
    void ShowGuide();
    void UpdateSummary();
    bool OffersAuthorChoice() const;

    OpenDatabase& m_database;
    Situation m_situation = Situation::Normal;
    Step m_step = Step::Note;
    RecordUploadRequest m_request;
    Sjis m_title;
    bool m_isParent = false;

    EntrySummary* m_summary;
    NotePicker* m_notes;
    KindPicker* m_kinds;
    KeywordPicker* m_keywords;
    RowList* m_parents;
    QWidget* m_family;
    QLabel* m_decoration;
    QCheckBox* m_underAuthor;
    QPushButton* m_next;
    QPushButton* m_yes;
    QPushButton* m_no;
};

}  // namespace kuralim::client
