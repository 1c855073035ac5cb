#pragma once

#include "client/shell/lists/row_list.h"
#include "client/shell/state/client_state.h"

namespace kuralim::client {

struct PickedNote {
    Path path;
    Sjis title;
};

/// The list "ノート": the sub-folders and notes of the current note folder, newest first until the user sorts it.
class NotePicker : public RowList {
public:
    explicit NotePicker(ClientState& state, QWidget* parent = nullptr);

    /// Lists the folder afresh, newest first, with the first row selected.
    void ListNotes();
    /// Lists it again in the order shown, and keeps the selection if it can. A folder that has gone gives way to the
    /// note root.
    void Relist();
    void SelectNote(const Path& note) { SelectId(note.Name()); }

    /// Nothing while a folder, or nothing, is selected.
    std::optional<PickedNote> SelectedNote() const;
    /// Opens the selected row if it is a folder; else gives the selected note.
    std::optional<PickedNote> Choose();

private:
    void OpenFolder(const Sjis& name);

    ClientState& m_state;
    /// By row id. Names on disk may hold characters that a row cannot.
    std::map<Sjis, Path> m_paths;
};

}  // namespace kuralim::client
