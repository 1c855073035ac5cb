#pragma once

#include "client/shell/frame/screen.h"
#include "client/shell/lists/note_picker.h"

namespace kuralim::client {

/// The screen "ノート": read, write, copy and throw away one's own notes.
class CNoteListDlg : public Screen {
public:
    CNoteListDlg(QWidget* parent, ClientState& state);

    void reject() override;

protected:
    void Decide() override;
    void OnCommand(const desktop::WindowCommand& command) override;

private:
    enum class Mode { Read, Write, Copy, ThrowAway };

    void UpdateMode(Mode mode);
    void OnOther();
    template <class TwoLists>
    void OpenScreen();

    void ViewNote(const PickedNote& note);
    void WriteNote(const PickedNote& note);
    void WriteNewNote();
    void CopyToDisk(const PickedNote& note);
    void ThrowAway(const PickedNote& note);

    Mode m_mode = Mode::Read;
    /// The note that the editor was last started on, if that was a new one.
    Path m_newNote;

    NotePicker* m_notes;
    QPushButton* m_read;
    QPushButton* m_write;
    QPushButton* m_other;
    QPushButton* m_writeNew;
    QPushButton* m_copy;
    QPushButton* m_throwAway;
    QPushButton* m_folders;
    QPushButton* m_floppy;
};

}  // namespace kuralim::client
