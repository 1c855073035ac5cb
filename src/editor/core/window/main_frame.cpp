#include "editor/core/window/main_frame.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QMenu>
#include <QScreen>

#include "desktop/look.h"
#include "desktop/screen_fit.h"

namespace kuralim::editor {
namespace {

using enum Command;

constexpr QSize kSmallView(kPageWidth, kPageHeight);
constexpr QSize kMediumView(778, 515);
constexpr int kMargin = 8;
constexpr int kTopMargin = 3;

std::vector<Command> WriteButtons(const Environment& environment, bool hasMedia) {
    std::vector<Command> buttons{Undo, SizeMenu, StyleMenu, CopyMenu, JumpMenu};
    if (hasMedia) {
        buttons.push_back(MediaMenu);
    }
    if (environment.desk.AtStart().editer.folderButton) {
        buttons.push_back(FolderMenu);
    }
    buttons.push_back(OtherMenu);
    return buttons;
}

}  // namespace

CMainFrame::CMainFrame(const Environment& environment)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_size(environment.settings.SizeMode),
      m_commands(environment, *this),
      m_writeBar(new CEditorToolBar(m_commands, WriteButtons(environment, m_commands.HasMedia()),
                                    environment.settings.ToolBarTips, this)),
      m_drawBar(new CEditorToolBar(m_commands, {Undo, ToolsMenu, CopyMenu, FolderMenu, OtherMenu},
                                   environment.settings.ToolBarTips, this)),
      m_titleBar(new CTitleBar(this)),
      m_column(new QVBoxLayout(this)),
      m_gap(new QSpacerItem(0, kTopMargin, QSizePolicy::Minimum, QSizePolicy::Fixed)) {
    setWindowTitle("rivorar");
    ReserveBottom(0);
    m_column->setSpacing(0);
    m_column->addWidget(m_writeBar);
    m_column->addWidget(m_drawBar);
    m_column->addSpacerItem(m_gap);
    m_column->addWidget(m_titleBar);
    m_drawBar->hide();
    for (const Command opener : {JumpMenu, MediaMenu, FolderMenu, OtherMenu, ToolsMenu}) {
        m_commands.Bind(opener, [this, opener] { PopupToolMenu(opener); });
    }
}

void CMainFrame::SetView(QWidget& view) {
    m_column->addWidget(&view, 1);
    setFocusProxy(&view);
    if (m_size != SizeMode::FullScreen) {
        view.setFixedSize(m_size == SizeMode::Medium ? kMediumView : kSmallView);
        m_column->setSizeConstraint(QLayout::SetFixedSize);
    }
}

void CMainFrame::ReserveBottom(int height) {
    m_reserved = height;
    const int gap = m_tight ? 0 : kTopMargin;
    // On a small screen the strip covers the page's foot instead, as the window would not fit with it.
    m_column->setContentsMargins(kMargin, gap, kMargin, m_tight ? 0 : std::max(kMargin, height));
    m_gap->changeSize(0, gap, QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_column->invalidate();
}

void CMainFrame::Present() {
    if (m_size == SizeMode::FullScreen) {
        desktop::CoverScreen(*this);
        show();
        return;
    }
    adjustSize();
    // Below a title bar on a 640x480 or 800x600 screen the bars and the page only just fit: the gaps give way.
    if (sizeHint().height() > desktop::ScreenRoom(*this).height()) {
        m_tight = true;
        ReserveBottom(m_reserved);
        adjustSize();
    }
    move(desktop::CentredOnScreen(*this));
    show();
}

void CMainFrame::PopupToolMenu(Command opener) {
    m_commands.Menu(opener).popup((m_drawBar->isHidden() ? m_writeBar : m_drawBar)->BelowButton(opener));
}

void CMainFrame::ShowState(CKrwriteDoc& document) {
    const PageValues& values = document.Values();
    m_titleBar->SetTitle(document.GetHeader().Title());
    m_titleBar->SetPage(document.GetCurrentPage() + 1, document.PageCount());
    ShowMode(document.GetMode());
    UpdatePageButtons(document);
    m_commands.SetEnabled(Undo, document.CanUndo());
    for (const Command size : {SizeNormal, SizeSlightlyLarge, SizeLarge, SizeVeryLarge}) {
        m_commands.SetEnabled(size, values.writingMode != WritingMode::Manuscript);
    }
    m_commands.SetChecked(HideJumpTargets, document.GetHeader().HidesJumpTargets());
    m_commands.SetSwitched(VerticalWriting, values.writingMode != WritingMode::Horizontal);
    m_commands.SetSwitched(BackgroundMusic, !document.Objects().Files().Music().empty());
}

void CMainFrame::ShowMode(EditMode mode) {
    // Hiding first keeps the window from growing for a moment.
    (mode == EditMode::Draw ? m_writeBar : m_drawBar)->hide();
    (mode == EditMode::Draw ? m_drawBar : m_writeBar)->show();
    for (const auto& [command, ownMode] :
         {std::pair(Write, EditMode::Write), std::pair(Draw, EditMode::Draw), std::pair(Read, EditMode::Read)}) {
        m_commands.SetEnabled(command, mode != ownMode);
        m_commands.SetChecked(command, mode == ownMode);
    }
    for (const Command editing : {SizeMenu, StyleMenu, CopyMenu, MediaMenu, FolderMenu, OtherMenu, ToolsMenu,
                                  DiscardPage, AttachJump, RemoveJump, JumpColour, HideJumpTargets}) {
        m_commands.SetEnabled(editing, mode != EditMode::Read);
    }
}

void CMainFrame::UpdatePageButtons(const CKrwriteDoc& document) {
    const PageValues& values = document.Values();
    const bool reading = document.GetMode() == EditMode::Read;
    const int page = document.GetCurrentPage();
    m_commands.SetEnabled(PreviousPage, page > 0 && !(reading && values.hidePrevious));
    m_commands.SetEnabled(NextPage, page + 1 < document.PageCount() && !(reading && values.hideNext));
    m_commands.SetEnabled(NewPage, !reading && document.PageCount() < NoteHeader::kMaxPages);
    m_commands.SetEnabled(JumpMenu, !reading || document.PageCount() > 1);
    ShowHidden(PreviousPage, !reading && values.hidePrevious);
    ShowHidden(NextPage, !reading && values.hideNext);
}

void CMainFrame::ShowHidden(Command pageButton, bool hidden) {
    if (std::exchange(m_shownHidden[pageButton], hidden) != hidden) {
        m_commands.Action(pageButton).setIcon(CommandIcon(pageButton, hidden));
    }
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    event->setAccepted(confirmClose());
}

}  // namespace kuralim::editor
