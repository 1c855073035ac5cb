#pragma once

#include <QPoint>
#include <optional>

#include "base/path.h"
#include "client/databases/keyword_slots.h"
#include "formats/database_files.h"
#include "formats/note/header.h"

class QWidget;

namespace kuralim::client {

struct ClientState;

/// A note that is to become an entry of the open database.
struct RecordUploadRequest {
    Path note;
    /// The entry whose note it replaces. The fields below are for new entries only.
    std::optional<EntryNumber> replaced;
    int parent = 0;  ///< 0 makes it a parent.
    Sjis category;
    KeywordSlots keywords;
    /// Under the note's author and not the user. Only for a teacher who has ticked the box.
    bool underNoteAuthor = false;
};

/// Says that the database takes no new entries, as a teacher has locked it, in a box that waits for "はい": a pupil
/// who has just placed a card looks at the map, not at a notice that goes by itself.
void ShowAddingForbidden(QWidget* parent, const ClientState& state);

/// Sends a note to the open database, and shows a pupil typing it in.
class CUploadProgressDlg {
public:
    CUploadProgressDlg(QWidget* parent, ClientState& state) : m_parent(parent), m_state(state) {}

    /// Where a new parent lies on the map. The numbers are sent as they are.
    void SetMapPosition(int x, int y) { m_mapPosition = {x, y}; }

    /// True once the server has stored it. A new entry that the server refuses for a teacher's lock is reported.
    bool UploadRecord(const RecordUploadRequest& request);

private:
    bool SendCommand(const RecordUploadRequest& request);
    Sjis BuildRecord(const RecordUploadRequest& request, const NoteHeader& header) const;

    QWidget* m_parent;
    ClientState& m_state;
    QPoint m_mapPosition{-1, -1};
};

}  // namespace kuralim::client
