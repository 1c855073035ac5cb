#include "client/boards/board/board_screen.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <algorithm>

#include "client/boards/board/board_row.h"
#include "client/boards/board/post_list.h"
#include "client/shell/boxes/message_boxes.h"
#include "client/shell/handoff/hand_off.h"
#include "desktop/application.h"

namespace kuralim::client {

CBoardDlg::CBoardDlg(QWidget* parent, ClientState& state)
    : Screen(parent, state, "電子掲示板", "common/board"),
      m_timer(state.settings.config.mailCheckTime, [this] { RefreshIfChanged(); }),
      m_boards(new BoardRow),
      m_posts(new CBoardListCtrl(state)),
      m_notes(new NotePicker(state)),
      m_chosenNoteBox(new QGroupBox("掲示するノート")),
      m_chosenTitle(desktop::TextLabel({}, desktop::TextRole::Title)) {
    AddButtons();
    LayOutBody();
    ConnectControls();
    m_posts->FitSize(Frame().Mode());
    ShowMode();
}

void CBoardDlg::AddButtons() {
    const auto enter = [this](Mode mode) { return [this, mode] { EnterMode(mode); }; };
    AddModeButton("見よう", "common/eye", enter(Mode::Viewing))->setChecked(true);
    AddModeButton("掲示しよう", "boards/pin", enter(Mode::ChoosingNote));
    AddModeButton("その他", "common/settings", enter(Mode::Copying));
    m_copy = AddSubModeButton("コピー", "common/copy", enter(Mode::Copying));
    m_otherButtons = {m_copy, AddSubModeButton("はずそう", "boards/unpin", enter(Mode::Removing))};
    if (m_state.settings.config.sealFunction && m_state.session.isTeacher) {
        m_otherButtons.push_back(AddSubModeButton("シール", "stickers/sheet", enter(Mode::Sticking)));
    }
    m_back = AddTopButton("やめる", "common/cancel", [this] {
        m_mode = Mode::ChoosingNote;
        ShowMode();
    });
}

void CBoardDlg::LayOutBody() {
    m_chosenTitle->setAlignment(Qt::AlignCenter);
    m_chosenTitle->setWordWrap(true);
    auto* chosen = new QVBoxLayout(m_chosenNoteBox);
    chosen->addStretch();
    chosen->addWidget(desktop::PictureLabel("common/note", {96, 96}), 0, Qt::AlignCenter);
    chosen->addWidget(m_chosenTitle);
    chosen->addStretch();

    Body().addWidget(m_boards);
    Body().addWidget(m_posts, 1);
    Body().addWidget(m_notes, 1);
    Body().addWidget(m_chosenNoteBox, 1);
}

void CBoardDlg::ConnectControls() {
    Frame().onSizeSwitched = [this] { m_posts->FitSize(Frame().Mode()); };
    m_boards->onSelected = [this] {
        LoadPosts();
        m_posts->Select(0);
    };
    m_boards->onDoubleClicked = [this] {
        if (m_mode == Mode::ChoosingBoard) {
            Decide();
        }
    };
    m_posts->onDecide = m_notes->onDecide = [this] { Decide(); };
    m_posts->onDeleteKey = [this] {
        if (m_mode == Mode::Removing) {
            Decide();
        }
    };
    m_posts->onChecked = [this](const Row& row) { ToggleBookmark(row); };
}

bool CBoardDlg::Load() {
    std::vector<Board> boards =
        FetchBoards(m_state.link, m_mode == Mode::Removing ? PostScope::Removable : PostScope::All);
    if (boards.empty()) {
        CMessageDlg(
            isVisible() ? this : parentWidget(), "先生を呼んでください",
            "コンピュータから先生へ：\n電子掲示板の設定がまだ終わっていません。\nクラリム管理プログラムを使って、\n"
            "電子掲示板の設定を行って下さい。\nそうしないと電子掲示板が使えません。")
            .Run();
        m_timer.Stop();
        Screen::reject();
        return false;
    }
    m_boards->SetBoards(std::move(boards));
    LoadPosts();
    return true;
}

void CBoardDlg::reject() {
    if (MayLeaveScreen(*this, m_state, "\n掲示の返事を書いてるよ。")) {
        m_timer.Stop();
        Screen::reject();
    }
}

void CBoardDlg::Decide() {
    if (IsPosting()) {
        m_mode == Mode::ChoosingNote ? ChooseNote() : PostChosenNote();
        ShowMode();
        return;
    }
    const auto row = m_posts->Current();
    if (!row) {
        return;
    }
    if (m_mode == Mode::Viewing) {
        OpenPost(*row);
        if (QApplication::keyboardModifiers().testFlag(Qt::ControlModifier)) {
            m_posts->Select(m_posts->CurrentPosition() + 1);
        }
    } else if (m_mode == Mode::Copying) {
        CopyPost(*row);
    } else if (m_mode == Mode::Removing) {
        RemovePosts();
    } else {
        ChooseSticker(*row);
    }
    m_posts->setFocus();
}

void CBoardDlg::EnterMode(Mode mode) {
    if (mode == m_mode) {
        return;
    }
    m_mode = mode;
    if (mode == Mode::ChoosingNote) {
        m_notes->ListNotes();
    } else {
        Load();
    }
    ShowMode();
}

void CBoardDlg::ShowMode() {
    const bool isOther = !IsPosting() && m_mode != Mode::Viewing;
    m_boards->setVisible(m_mode != Mode::ChoosingNote);
    m_posts->setVisible(!IsPosting());
    m_posts->AllowSeveral(m_mode == Mode::Removing && m_state.session.isTeacher);
    m_notes->setVisible(m_mode == Mode::ChoosingNote);
    m_chosenNoteBox->setVisible(m_mode == Mode::ChoosingBoard);
    m_back->setVisible(m_mode == Mode::ChoosingBoard);
    EndButton().setVisible(m_mode != Mode::ChoosingBoard);
    for (QPushButton* button : m_otherButtons) {
        button->setVisible(isOther);
    }
    if (m_mode == Mode::Copying) {
        m_copy->setChecked(true);
    }
    SetSection(IsPosting() ? Sjis("掲示しよう") : isOther ? Sjis("　その他　") : Sjis("　見よう　"));
    ShowGuide();
    if (m_mode == Mode::ChoosingBoard) {
        m_boards->setFocus();
    } else if (m_mode == Mode::ChoosingNote) {
        m_notes->setFocus();
    } else {
        m_posts->setFocus();
    }
}

void CBoardDlg::ShowGuide() {
    switch (m_mode) {
    case Mode::Viewing:
        return SetGuide("どれを見る？（掲示板をえらび、掲示をえらんで「決めた」をおそう）",
                        "どれを見る？（掲示板を選び、掲示を選んで「決めた」をおそう）");
    case Mode::ChoosingNote:
        return SetGuide("どれを掲示する？（ノートをえらんで「決めた」をおそう）",
                        "どれを掲示する？（ノートを選んで「決めた」をおそう）");
    case Mode::ChoosingBoard:
        return SetGuide("どの掲示板に掲示する？（掲示板をえらんで「決めた」をおそう）",
                        "どの掲示板に掲示する？（掲示板を選んで「決めた」をおそう）");
    case Mode::Copying:
        return SetGuide("どれをコピーする？(掲示板をえらび、掲示をえらんで｢決めた｣をおそう)",
                        "どれをコピーする？(掲示板を選び、掲示を選んで｢決めた｣をおそう)");
    case Mode::Removing:
        return SetGuide("どれをはずす？(掲示板をえらび、掲示をえらんで｢決めた｣をおそう)",
                        "どれをはずす？(掲示板を選び、掲示を選んで｢決めた｣をおそう)");
    case Mode::Sticking:
        return SetGuide("どれにシールをつける？(掲示板をえらび、掲示をえらんで｢決めた｣をおそう)",
                        "どれにシールをつける？(掲示板を選び、掲示を選んで｢決めた｣をおそう)");
    }
}

BoardPosts CBoardDlg::SelectedBoardPosts() {
    return {m_state, m_boards->Selected().name};
}

void CBoardDlg::LoadPosts() {
    if (IsPosting()) {
        return;
    }
    const desktop::WaitCursor wait;
    BoardPosts source = SelectedBoardPosts();
    PostList posts;
    if (m_mode == Mode::Viewing) {
        m_stamp = source.FetchStamp();
        posts = source.Load(m_stamp);
        m_timer.Start();
    } else {
        posts = source.Fetch(m_mode == Mode::Removing ? PostScope::Removable : PostScope::All);
    }
    m_posts->ShowPosts(posts, m_boards->Selected());
    if (posts) {
        m_boards->SetCounts(m_posts->Count(), static_cast<int>(std::ranges::count_if(*posts, &Post::isUnread)));
    }
}

void CBoardDlg::RefreshIfChanged() {
    if (m_mode == Mode::Viewing && SelectedBoardPosts().FetchStamp() != m_stamp && m_state.link.IsConnected()) {
        LoadPosts();
    }
}

}  // namespace kuralim::client
