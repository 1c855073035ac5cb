#pragma once

#include "client/boards/board/boards.h"
#include "client/shell/frame/screen.h"
#include "client/shell/helpers/poll_timer.h"
#include "client/shell/lists/note_picker.h"

namespace kuralim::client {

class BoardRow;
class CBoardListCtrl;

/// The screen "電子掲示板": reading, posting, copying and removing posts, bookmarks and stickers.
class CBoardDlg : public Screen {
public:
    CBoardDlg(QWidget* parent, ClientState& state);

    /// Loads the boards and the selected one's posts. Without boards it tells the teacher, and closes the screen.
    bool Load();

    int exec() override { return Load() ? Screen::exec() : Rejected; }
    void reject() override;

private:
    enum class Mode { Viewing, ChoosingNote, ChoosingBoard, Copying, Removing, Sticking };

    struct OpenedPost {
        Sjis boardName;
        CTagRecord record;
    };

    void AddButtons();
    void LayOutBody();
    void ConnectControls();
    void Decide() override;

    void EnterMode(Mode mode);
    void ShowMode();
    void ShowGuide();
    bool IsPosting() const { return m_mode == Mode::ChoosingNote || m_mode == Mode::ChoosingBoard; }

    BoardPosts SelectedBoardPosts();
    void LoadPosts();
    void RefreshIfChanged();

    // What the user does with posts, in board_actions.cpp.
    void ChooseNote();
    void PostChosenNote();
    bool ConfirmInternetPost(const Board& board);
    void CopyPost(const Row& row);
    void RemovePosts();
    bool AskToRemoveEverywhere(const std::vector<Row>& rows);
    void ToggleBookmark(const Row& row);
    void ChooseSticker(const Row& row);
    /// "<board> <FILE>", as commands name a post.
    Sjis Naming(const Row& row) const;

    // The viewer and the editor, in board_replies.cpp.
    void OnCommand(const desktop::WindowCommand& command) override;
    void OpenPost(const Row& row);
    void ShowOpenedPostAsRead();
    void StartReply();
    void PostReply();
    void MailReply();

    Mode m_mode = Mode::Viewing;
    /// The server's stamp of the posts that are shown.
    Sjis m_stamp;
    PickedNote m_chosenNote;
    std::optional<OpenedPost> m_opened;
    PollTimer m_timer;

    BoardRow* m_boards;
    CBoardListCtrl* m_posts;
    NotePicker* m_notes;
    QGroupBox* m_chosenNoteBox;
    QLabel* m_chosenTitle;
    QPushButton* m_back = nullptr;
    QPushButton* m_copy = nullptr;
    std::vector<QPushButton*> m_otherButtons;
};

}  // namespace kuralim::client
