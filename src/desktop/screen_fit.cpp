#include "desktop/screen_fit.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace kuralim::desktop {

namespace {

// Side borders and a title bar as most window managers draw them.
constexpr QSize kWindowFrame(8, 40);

/// The frame as the platform window knows it, or none while it is not laid yet: just after a window manager has put
/// the window in its frame, that frame may still be a pixel large, and Qt then measures sides below zero.
QMargins KnownFrame(const QWindow& handle) {
    const QMargins frame = handle.frameMargins();
    const bool laid = frame.left() >= 0 && frame.top() >= 0 && frame.right() >= 0 && frame.bottom() >= 0;
    return laid ? frame : QMargins();
}

/// QWidget's own frame geometry is measured once and then kept, but a window manager draws the frame only after the
/// window is first shown; the platform window knows it as soon as the window manager has said.
QRect FramedArea(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    return handle != nullptr ? window.geometry().marginsAdded(KnownFrame(*handle)) : window.frameGeometry();
}

bool KnowsFrame(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    return handle != nullptr && !KnownFrame(*handle).isNull();
}

}  // namespace

QSize ScreenRoom(const QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr) {
        return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    }
    return screen->availableGeometry().size() - kWindowFrame;
}

QPoint CentredOnScreen(const QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr) {
        return window.pos();
    }
    const QRect area = screen->availableGeometry();
    const QSize free = ScreenRoom(window) - window.size();
    return area.topLeft() + QPoint(std::max(0, free.width() / 2), std::max(0, free.height() / 2));
}

namespace {

/// Where a top-level window whose frame is `framed` large stands in the middle of `anchor`, kept on the screen.
QPoint CentredIn(QSize framed, const QRect& anchor, const QScreen* screen) {
    QRect placed = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, framed, anchor);
    if (screen != nullptr) {
        const QRect area = screen->availableGeometry();
        placed.moveRight(std::min(placed.right(), area.right()));
        placed.moveBottom(std::min(placed.bottom(), area.bottom()));
        placed.moveTopLeft({std::max(placed.left(), area.left()), std::max(placed.top(), area.top())});
    }
    return placed.topLeft();
}

}  // namespace

QPoint CentredOver(const QWidget& window, const QWidget& over) {
    return CentredIn(FramedArea(window).size(), FramedArea(*over.window()), over.screen());
}

namespace {

/// What a shown dialog stands in the middle of: its parent's window; without a parent on the screen, the window that
/// was active as it came, or else its screen.
class Placement : public QObject {
public:
    static constexpr char kName[] = "kuralimPlacement";
    static constexpr int kMostCorrections = 3;

    Placement(QDialog& dialog, const QWidget* anchor) : QObject(&dialog), m_anchor(anchor) { setObjectName(kName); }

    static Placement* Of(const QDialog& dialog) {
        return dialog.findChild<Placement*>(kName, Qt::FindDirectChildrenOnly);
    }

    /// Where the dialog's frame, were it `framed` large, would stand.
    QPoint Wanted(const QDialog& dialog, QSize framed) const {
        if (m_anchor != nullptr) {
            return CentredIn(framed, FramedArea(*m_anchor), m_anchor->screen());
        }
        const QScreen* screen = dialog.screen();
        return screen != nullptr ? CentredIn(framed, screen->availableGeometry(), screen)
                                 : FramedArea(dialog).topLeft();
    }

    /// Moves the dialog's frame to where it should stand at its present size, by the frame that the platform window
    /// knows, which QWidget's move would not use yet. From the event loop, as Qt takes in a frame over several events.
    static void PlaceLater(QDialog& dialog) {
        QTimer::singleShot(0, &dialog, [&dialog] {
            // Hidden meanwhile, it would count as moved by its program when next shown.
            if (const Placement* placement = Of(dialog); placement != nullptr && dialog.isVisible()) {
                const QWindow* handle = dialog.windowHandle();
                const QMargins frame = handle != nullptr ? KnownFrame(*handle) : QMargins();
                const QPoint wanted = placement->Wanted(dialog, FramedArea(dialog).size());
                dialog.setGeometry({wanted + QPoint(frame.left(), frame.top()), dialog.size()});
            }
        });
    }

    int corrections = kMostCorrections;

private:
    // A window closed meanwhile leaves the screen.
    QPointer<const QWidget> m_anchor;
};

/// Whether the user sees where the window stands: not one not yet shown, hidden or minimised.
bool IsOnTheScreen(const QWidget* window) {
    return window != nullptr && window->isVisible() && !window->isMinimized();
}

/// What the dialog stands in the middle of: its parent's window, or without one on the screen the active window of
/// this program other than the dialog; none for the screen.
const QWidget* AnchorOf(const QDialog& dialog) {
    if (const QWidget* parent = dialog.parentWidget(); parent != nullptr && IsOnTheScreen(parent->window())) {
        return parent->window();
    }
    const QWidget* active = QApplication::activeWindow();
    return active != &dialog && IsOnTheScreen(active) ? active : nullptr;
}

constexpr char kKeepsTop[] = "kuralimKeepsTop";

/// Qt's own placement guesses the frame, from the size the dialog had before its layout settled, and puts a dialog
/// without a parent near the screen's middle, above it by a guessed title bar.
class DialogCentring : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose) {
            // A window manager that lays its frame late without moving the dialog or giving it the focus brings
            // the dialog no event of its own, only its platform window is exposed anew.
            if (const auto* handle = qobject_cast<QWindow*>(watched);
                handle != nullptr && handle->handle() != nullptr) {
                if (auto* exposed = qobject_cast<QDialog*>(QWidget::find(handle->winId()));
                    exposed != nullptr && exposed->windowHandle() == handle) {
                    CorrectOnceFramed(*exposed);
                }
            }
            return false;
        }
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog == nullptr || !dialog->isWindow()) {
            return false;
        }
        Placement* placement = Placement::Of(*dialog);
        if (event->type() == QEvent::Show && !event->spontaneous()) {
            // Mapped again, a window keeps its place in the stack, and without a window manager nothing lifts it
            // above a parent brought to the front meanwhile.
            dialog->raise();
        }
        if (event->type() == QEvent::Show && !event->spontaneous() && !dialog->testAttribute(Qt::WA_Moved)) {
            delete placement;
            // Such as Qt's file dialog, which comes as large as it was last, or as large as a larger screen takes.
            if (const QSize room = ScreenRoom(*dialog);
                dialog->width() > room.width() || dialog->height() > room.height()) {
                dialog->resize(dialog->size().boundedTo(room).expandedTo(dialog->minimumSize()));
            }
            placement = new Placement(*dialog, AnchorOf(*dialog));
            // The move also keeps QDialog from placing it after this, until it is hidden again.
            dialog->move(placement->Wanted(*dialog, FramedArea(*dialog).size()));
        } else if (placement == nullptr) {
            return false;
        } else if (event->type() == QEvent::Resize && dialog->isVisible() && dialog->property(kKeepsTop).toBool()) {
            placement->corrections = 0;
            KeepOnScreenLater(*dialog);
        } else if (event->type() == QEvent::Resize && dialog->isVisible() &&
                   WasInPlace(*dialog, *placement, static_cast<QResizeEvent*>(event)->oldSize())) {
            // It stays in the middle as it grows or shrinks, unless the user has moved it away.
            Placement::PlaceLater(*dialog);
        } else if ((event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                    event->type() == QEvent::WindowActivate || event->type() == QEvent::Paint)) {
            // A window manager tells the size of its frame only once it has put the dialog on the screen, which
            // then is drawn; and Qt takes in the new frame over several events.
            CorrectOnceFramed(*dialog);
        } else if (event->type() == QEvent::Hide && !event->spontaneous()) {
            dialog->setAttribute(Qt::WA_Moved, false);
            placement->deleteLater();
            GiveBackTheKeyboard(*dialog);
        }
        return false;
    }

private:
    /// Without a window manager nothing gives the keyboard back to the window that opened a dialog, and its first
    /// key would be lost. A window manager, which frames the dialog, does it itself and is not asked: asked, it takes
    /// the program for the one used last and keeps the keyboard from a program started meanwhile, such as the editor.
    static void GiveBackTheKeyboard(const QDialog& dialog) {
        QPointer<QWidget> parent = dialog.parentWidget() != nullptr ? dialog.parentWidget()->window() : nullptr;
        if (parent == nullptr || dialog.frameGeometry().size() != dialog.size()) {
            return;
        }
        // Once the dialog no longer blocks it, and only where nothing else has taken the keyboard meanwhile.
        QTimer::singleShot(0, parent, [parent] {
            if (QApplication::activeWindow() == nullptr && IsOnTheScreen(parent)) {
                parent->activateWindow();
            }
        });
    }

    /// Up by what the dialog's foot reaches below the screen, from the event loop as the frame settles.
    static void KeepOnScreenLater(QDialog& dialog) {
        QTimer::singleShot(0, &dialog, [&dialog] {
            const QScreen* screen = dialog.screen();
            if (screen == nullptr || !dialog.isVisible()) {
                return;
            }
            const QRect framed = FramedArea(dialog);
            const int below = framed.bottom() - screen->availableGeometry().bottom();
            if (below > 0) {
                dialog.move(dialog.pos() -
                            QPoint(0, std::min(below, framed.top() - screen->availableGeometry().top())));
            }
        });
    }

    static void CorrectOnceFramed(QDialog& dialog) {
        if (Placement* placement = Placement::Of(dialog);
            placement != nullptr && placement->corrections > 0 && KnowsFrame(dialog)) {
            Correct(dialog, *placement);
        }
    }

    static bool WasInPlace(const QDialog& dialog, const Placement& placement, QSize oldSize) {
        if (!oldSize.isValid()) {
            return false;
        }
        const QRect framed = FramedArea(dialog);
        const QSize oldFramed = framed.size() - dialog.size() + oldSize;
        const QPoint off = framed.topLeft() - placement.Wanted(dialog, oldFramed);
        return off.manhattanLength() <= 2;
    }

    static void Correct(QDialog& dialog, Placement& placement) {
        if (FramedArea(dialog).topLeft() == placement.Wanted(dialog, FramedArea(dialog).size())) {
            placement.corrections = 0;
            return;
        }
        --placement.corrections;
        Placement::PlaceLater(dialog);
    }
};

}  // namespace

void KeepTopAsItGrows(QDialog& dialog) {
    dialog.setProperty(kKeepsTop, true);
}

void CentreEveryDialog() {
    constexpr char kInstalled[] = "kuralimCentresDialogs";
    if (!qApp->property(kInstalled).toBool()) {
        qApp->installEventFilter(new DialogCentring(qApp));
        qApp->setProperty(kInstalled, true);
    }
}

void CoverScreen(QWidget& window) {
    if (const QScreen* screen = window.screen(); screen != nullptr) {
        window.setGeometry(screen->geometry());
    }
    window.setWindowState((window.windowState() & ~Qt::WindowMaximized) | Qt::WindowFullScreen);
}

void ScrollOnSmallScreen(QDialog& dialog) {
    const QSize wanted = dialog.sizeHint();
    const QSize room = ScreenRoom(dialog);
    QLayout* old = dialog.layout();
    if (old == nullptr || (wanted.width() <= room.width() && wanted.height() <= room.height())) {
        return;
    }
    const QMargins margins = old->contentsMargins();
    // The row of buttons at the bottom stays in sight, a layout of them or a box of Qt's.
    QLayout* buttons = nullptr;
    if (QLayoutItem* last = old->itemAt(old->count() - 1); last != nullptr && last->layout() != nullptr) {
        // A layout is its own item.
        buttons = old->takeAt(old->count() - 1)->layout();
        old->setContentsMargins(margins.left(), margins.top(), margins.right(), 0);
    } else if (last != nullptr && qobject_cast<QDialogButtonBox*>(last->widget()) != nullptr) {
        QWidget* box = last->widget();
        delete old->takeAt(old->count() - 1);
        buttons = new QHBoxLayout;
        buttons->addWidget(box);
        old->setContentsMargins(margins.left(), margins.top(), margins.right(), 0);
    }
    auto* contents = new QWidget;
    // Takes the layout, and the controls in it, from the dialog.
    contents->setLayout(old);
    auto* scroller = new QScrollArea;
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidget(contents);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, buttons != nullptr ? margins.bottom() : 0);
    layout->addWidget(scroller, 1);
    if (buttons != nullptr) {
        buttons->setContentsMargins(margins.left(), 0, margins.right(), 0);
        layout->addLayout(buttons);
    }
    const bool tooWide = wanted.width() > room.width();
    const bool tooHigh = wanted.height() > room.height();
    if (!tooWide) {
        scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    const QSize bars(tooHigh ? scroller->verticalScrollBar()->sizeHint().width() : 0,
                     tooWide ? scroller->horizontalScrollBar()->sizeHint().height() : 0);
    dialog.resize((wanted + bars).boundedTo(room));
}

QBoxLayout* WrappingRow(const QWidget& screenOf, const QList<QWidget*>& leading, const QList<QWidget*>& trailing) {
    // Besides the dialog's margins.
    constexpr int kMargins = 2 * 12;
    constexpr int kSpacing = 6;
    const int room = ScreenRoom(screenOf).width() - kMargins;
    auto* rows = new QVBoxLayout;
    QHBoxLayout* row = nullptr;
    int used = 0;
    bool pushedRight = false;
    const auto endRow = [&] {
        if (row != nullptr && !pushedRight) {
            row->addStretch();
        }
    };
    const auto startRow = [&] {
        endRow();
        rows->addLayout(row = new QHBoxLayout);
        used = 0;
        pushedRight = false;
    };
    const auto place = [&](QWidget* control, bool trails) {
        const int width = control->sizeHint().width();
        if (row == nullptr || (used > 0 && used + kSpacing + width > room)) {
            startRow();
        }
        if (trails && !pushedRight) {
            row->addStretch();
            pushedRight = true;
        }
        row->addWidget(control);
        used += (used > 0 ? kSpacing : 0) + width;
    };
    for (QWidget* control : leading) {
        place(control, false);
    }
    // The trailing controls stay together where a row holds them all.
    int trailingWidth = 0;
    for (QWidget* control : trailing) {
        trailingWidth += kSpacing + control->sizeHint().width();
    }
    if (used > 0 && used + trailingWidth > room) {
        startRow();
    }
    for (QWidget* control : trailing) {
        place(control, true);
    }
    endRow();
    return rows;
}

void FitOnScreen(QWidget& window, QSize wanted) {
    const QSize room = ScreenRoom(window);
    window.resize(wanted.boundedTo(room).expandedTo(window.minimumSizeHint()));
}

}  // namespace kuralim::desktop
