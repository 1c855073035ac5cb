#include "client/shell/notes/two_list_screen.h"

#include <QBoxLayout>
#include <QScreen>

#include "client/shell/handoff/hand_off.h"
#include "client/shell/notes/deleting.h"
#include "client/shell/notes/note_boxes.h"
#include "desktop/application.h"

namespace kuralim::client {
namespace {

/// About as many bytes of a path as fit above a list in a window this wide.
std::size_t PathBytes(int windowWidth) {
    return windowWidth < 800 ? 29 : windowWidth < 1024 ? 37 : windowWidth < 1280 ? 53 : 68;
}

Sjis DeleteQuestion(const PaneSelection& selection) {
    if (selection.folders.empty()) {
        return "\nノートをすてます。いいよね？";
    }
    if (selection.notes.empty()) {
        return "フォルダをすてます。\nフォルダをすてると中にあるノートもなくなります。\nいいよね？";
    }
    return "えらばれたフォルダやノートをすてます。\nフォルダをすてると中にあるノートもなくなります。\nいいよね？";
}

}  // namespace

TwoListScreen::TwoListScreen(QWidget* parent, ClientState& state, const Sjis& caption, const QString& picture)
    : Screen(parent, state, caption, picture),
      m_left(*new FolderPane("左のリスト")),
      m_right(*new FolderPane("右のリスト")),
      m_toRight(NewSmallButton({}, {}, [this] { Carry(m_left, m_right); })),
      m_toLeft(NewSmallButton({}, {}, [this] { Carry(m_right, m_left); })) {
    DecideButton().hide();
    m_left.SetTop(state.noteRoot);
    for (FolderPane* pane : {&m_left, &m_right}) {
        pane->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
        pane->onOpenFolder = [this, pane](const Path& folder) { Fill(*pane, folder); };
    }
    Frame().onSizeSwitched = [this] { FillBoth(); };

    auto* between = new QVBoxLayout;
    between->addStretch(3);
    between->addWidget(m_toRight);
    between->addStretch(1);
    between->addWidget(m_toLeft);
    between->addStretch(4);
    auto* sides = new QHBoxLayout;
    sides->addWidget(&m_left, 1);
    sides->addLayout(between);
    sides->addWidget(&m_right, 1);
    Body().addLayout(sides);
}

void TwoListScreen::Run() {
    if (Fill(m_left, m_state.currentNoteFolder) && Fill(m_right, FirstRightFolder())) {
        m_left.setFocus();
        exec();
    }
}

QPushButton* TwoListScreen::NewSmallButton(const QString& text, const QString& picture, Action action) {
    auto* button = picture.isEmpty() ? new QPushButton(text) : new QPushButton(desktop::PictureIcon(picture), text);
    button->setStyleSheet("font-size: 14px; padding: 5px 4px");
    button->setIconSize({20, 20});
    button->setAccessibleName(text);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, std::move(action));
    return button;
}

void TwoListScreen::SetCarryButtons(const Sjis& toRight, const Sjis& toLeft) {
    m_toRight->setText(ToQt(toRight));
    m_toLeft->setText(ToQt(toLeft));
}

QPushButton* TwoListScreen::AddRowCommand(FolderPane& pane, const QString& text, const QString& picture, Action action,
                                          bool startsRow) {
    QPushButton* button = NewSmallButton(text, picture, std::move(action));
    pane.AddBelow(button, startsRow);
    m_rowCommands.emplace_back(button, &pane);
    return button;
}

void TwoListScreen::UpdateButtons() {
    m_toRight->setEnabled(!m_left.IsEmpty() && !m_right.Folder().empty());
    m_toLeft->setEnabled(!m_right.IsEmpty());
    for (const auto& [button, pane] : m_rowCommands) {
        button->setEnabled(!pane->IsEmpty());
    }
}

bool TwoListScreen::Fill(FolderPane& pane, const Path& folder) {
    if (!MayList(pane)) {
        reject();
        return false;
    }
    const int screenWidth = Frame().Mode() == SizeMode::FullScreen ? screen()->geometry().width() : 0;
    FolderPane::Look look = LookOf(pane, screenWidth);
    look.pathBytes = PathBytes(screenWidth != 0 ? screenWidth : width());
    pane.SetLook(look);
    pane.ListNotes(folder);
    UpdateButtons();
    return true;
}

void TwoListScreen::FillBoth() {
    Fill(m_left, m_left.Folder());
    Fill(m_right, m_right.Folder());
}

TwoListScreen::CarryHints TwoListScreen::CopyHints() const {
    return {
        .nothingSelected =
            m_state.Word("　コピーするノートをえらんで\n　ください。", "　コピーするノートを選んで\n　ください。"),
        .onlyFolders = "　フォルダはコピーできません。\n　ノートを選択してください。",
        .someFolders = "　フォルダはコピーできません。\n　ノートだけをコピーします。",
    };
}

std::vector<Path> TwoListScreen::NotesToCarry(const FolderPane& from, const CarryHints& hints) {
    const PaneSelection selection = from.Selection();
    if (selection.Count() == 0) {
        Hint(hints.nothingSelected);
    } else if (!selection.folders.empty()) {
        Tell(selection.notes.empty() ? hints.onlyFolders : hints.someFolders);
    }
    return selection.notes;
}

void TwoListScreen::CarryNotes(const std::vector<Path>& notes, const FolderPane& to, const Carrier& carrier,
                               const Sjis& diskFull, const Retitle& retitle) {
    const desktop::WaitCursor wait;
    for (const Path& note : notes) {
        const Path target = MakeTempNoteName(to.Folder(), m_state.editor.OpenNote());
        const Transfer result = carrier(note, target);
        if (result == Transfer::DiskFull) {
            Tell(diskFull);
        }
        if (result != Transfer::Done) {
            break;
        }
        if (retitle) {
            RetitleWithMessage(m_state, target, retitle);
        }
    }
    if (!notes.empty()) {
        FillBoth();
    }
}

void TwoListScreen::OnDelete(FolderPane& pane) {
    const PaneSelection selection = pane.Selection();
    if (selection.Count() == 0) {
        Hint(m_state.Word("消したいノートをえらんでください。", "　消したいノートを選んでください。"));
        return;
    }
    if (selection.IsOnlyUpRow() || !CAskDlg(this, m_state.ConfirmCaption(), DeleteQuestion(selection)).Ask()) {
        return;
    }
    const desktop::WaitCursor wait;
    ServerLink* link = &pane == &m_left ? &m_state.link : nullptr;
    for (const Path& folder : selection.folders) {
        if (IsInUse(m_state, folder) || !DeleteFolder(folder, link)) {
            const Sjis text = Format("フォルダ '%s' 内に削除できないファイルがありました。", folder.Name());
            desktop::ShowMessage(this, "確認", ToQt(text));
        }
    }
    for (const Path& note : selection.notes) {
        if (IsInUse(m_state, note) || !DeleteNote(note, link)) {
            ShowCannotDelete(this, note);
        }
    }
    FillBoth();
}

void TwoListScreen::Hint(const Sjis& text) {
    CInfoMessageDlg(this, "ヒント", text).Run();
}

void TwoListScreen::Tell(const Sjis& text) {
    CInfoMessageDlg(this, m_state.ConfirmCaption(), text).Run();
}

}  // namespace kuralim::client
