#include "viewer/frame/main_frame.h"

#include <QAction>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QMenu>
#include <QScreen>
#include <QShortcut>
#include <QToolButton>
#include <algorithm>

#include "desktop/look.h"
#include "desktop/screen_fit.h"
#include "desktop/window_names.h"
#include "pictures/qt_text.h"
#include "viewer/client_link.h"

namespace kuralim::viewer {
namespace {

constexpr QSize kButtonPicture(32, 32);
constexpr QMargins kMargins(8, 4, 8, 3);
constexpr int kSpacing = 4;

QString CaptionOf(NoteKind kind) {
    switch (kind) {
    case NoteKind::Board: return "掲示を見よう";
    case NoteKind::Database: return "データベースの情報を見よう";
    case NoteKind::Mail: return "メールを読もう";
    default: return "ノートを読もう";
    }
}

QWidget* Framed(QWidget& view) {
    auto* frame = new QFrame;
    frame->setFrameShape(QFrame::Box);
    frame->setForegroundRole(QPalette::Mid);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins({});
    layout->addWidget(&view);
    return frame;
}

}  // namespace

CMainFrame::CMainFrame(const CKrbrowsDoc& document)
    : m_document(document),
      m_view(document, *this),
      m_title(new CNoteTitleStatic),
      m_statusBar(new CPageIndicatorBar),
      m_link(*this, desktop::kViewerWindowClass) {
    setWindowTitle(CaptionOf(document.arguments.kind));
    m_title->onSwitchDisplay = [this] { SwitchDisplay(); };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargins);
    layout->setSpacing(kSpacing);
    layout->addLayout(MakeToolBar());
    layout->addWidget(Framed(m_view), 1);
    layout->addWidget(m_statusBar);
    AddKeys();
    m_view.setFocus();
}

bool CMainFrame::Start() {
    m_starting = true;
    const bool opened = m_view.Start([&] { m_document.StartsOnWholeScreen() ? ShowOnWholeScreen() : ShowInWindow(); });
    m_starting = false;
    // The client may have closed the window while a message about the start page waited for the reader.
    return opened && isVisible();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (m_starting) {
        // That message has an event loop of its own, and the program's, which would end with the window, has not begun.
        QCoreApplication::exit(0);
    }
}

QLayout* CMainFrame::MakeToolBar() {
    const ViewerSettings& settings = m_document.settings;
    auto* toolBar = new QHBoxLayout;
    toolBar->setSpacing(2);
    if (m_document.arguments.showsAuthor) {
        AddButton(*toolBar, Command::Author, "更新者", "common/user");
    }
    if (settings.printer) {
        AddButton(*toolBar, Command::Print, "印刷", "common/print");
    }
    if (settings.clipboard) {
        AddButton(*toolBar, Command::Copy, "コピー", "common/copy");
    }
    if (m_document.arguments.offersReply) {
        AddButton(*toolBar, Command::Reply, "返事", "common/reply");
    }
    toolBar->addWidget(m_title);
    if (settings.directJump) {
        AddButton(*toolBar, Command::Jump, "ジャンプ", "common/pages");
    }
    AddButton(*toolBar, Command::PreviousPage, "前ページ", "common/arrow_left");
    AddButton(*toolBar, Command::NextPage, "次ページ", "common/arrow_right");
    AddButton(*toolBar, Command::End, "終了", "common/finish");
    return toolBar;
}

void CMainFrame::AddButton(QLayout& toolBar, Command command, const QString& menuText, const QString& picture) {
    auto* action = new QAction(desktop::PictureIcon(picture), menuText, this);
    action->setEnabled(false);
    connect(action, &QAction::triggered, this, [this, command] { m_view.Execute(command); });
    m_actions[command] = action;

    const QString tip = m_document.messages.ToolTip(command, m_document.arguments.kind);
    auto* button = new QToolButton;
    button->setIcon(action->icon());
    button->setIconSize(kButtonPicture);
    button->setAccessibleName(tip.isEmpty() ? menuText : tip);
    button->setToolTip(m_document.settings.toolBarTips ? tip : QString());
    button->setEnabled(false);
    connect(action, &QAction::enabledChanged, button, &QWidget::setEnabled);
    connect(button, &QToolButton::clicked, action, &QAction::trigger);
    toolBar.addWidget(button);
}

void CMainFrame::AddKeys() {
    const auto bind = [this](const QKeySequence& key, const std::function<void()>& handler) {
        connect(new QShortcut(key, this), &QShortcut::activated, this, handler);
    };
    bind(Qt::Key_Left, [this] { m_view.Execute(Command::PreviousPage); });
    bind(Qt::Key_Right, [this] { m_view.Execute(Command::NextPage); });
    bind(Qt::CTRL | Qt::Key_Left, [this] { m_view.Execute(Command::HistoryBack); });
    bind(Qt::CTRL | Qt::Key_Right, [this] { m_view.Execute(Command::HistoryForward); });
    bind(Qt::Key_Return, [this] { m_view.GoOn(); });
    bind(Qt::Key_Enter, [this] { m_view.GoOn(); });
    bind(Qt::Key_F11, [this] { SwitchDisplay(); });
}

void CMainFrame::contextMenuEvent(QContextMenuEvent* event) {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const auto& [command, action] : m_actions) {
        menu->addAction(action);
    }
    menu->popup(event->globalPos());
}

void CMainFrame::OnViewChanged() {
    const CNoteFile& note = m_view.Note();
    m_title->SetTitle(note.IsOpen() ? ToQt(note.Header().Title()) : QString());
    m_statusBar->SetPages(m_view.CurrentPage() + 1, note.PageCount());
    for (const auto& [command, action] : m_actions) {
        action->setEnabled(m_view.IsEnabled(command));
    }
    // The new texts are measured now, while the start page may still be drawn on the side, not after it.
    if (layout()) {
        layout()->activate();
    }
}

void CMainFrame::End() {
    QTimer::singleShot(0, this, &QWidget::close);
}

void CMainFrame::SwitchDisplay() {
    if (m_document.settings.sizeMode == SizeMode::FullScreen || !m_document.settings.captionChangeDisp) {
        return;
    }
    const bool toWholeScreen = !isFullScreen();
    if (toWholeScreen) {
        ShowOnWholeScreen();
    } else {
        ShowInWindow();
    }
    NotifyFullScreen(toWholeScreen);
}

void CMainFrame::ShowInWindow() {
    setWindowState(Qt::WindowNoState);
    m_view.SetFitToWindow(false);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    m_view.parentWidget()->layout()->activate();
    FitScreenHeight();
    move(desktop::CentredOnScreen(*this));
    show();
}

void CMainFrame::FitScreenHeight() {
    // Below a title bar on a 640x480 screen the page, the buttons and the page count only just fit: the gaps give way.
    auto& column = static_cast<QBoxLayout&>(*layout());
    column.setContentsMargins(kMargins);
    column.setSpacing(kSpacing);
    column.activate();
    if (sizeHint().height() > desktop::ScreenRoom(*this).height()) {
        column.setContentsMargins(kMargins.left(), 0, kMargins.right(), 0);
        column.setSpacing(1);
        column.activate();
    }
}

void CMainFrame::ShowOnWholeScreen() {
    m_view.SetFitToWindow(true);
    layout()->setSizeConstraint(QLayout::SetMinimumSize);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // With the size known before the window shows, the start page is drawn only once.
    desktop::CoverScreen(*this);
    show();
}

}  // namespace kuralim::viewer
