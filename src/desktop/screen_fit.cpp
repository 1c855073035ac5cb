#include "desktop/screen_fit.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QEvent>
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

/// QWidget's own frame geometry is measured once and then kept, but a window manager draws the frame only after the
/// window is first shown; the platform window knows it as soon as the window manager has said.
QRect FramedArea(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    return handle != nullptr ? window.geometry().marginsAdded(handle->frameMargins()) : window.frameGeometry();
}

bool KnowsFrame(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    return handle != nullptr && !handle->frameMargins().isNull();
}

}  // namespace

QSize ScreenRoom(const QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr) {
        return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    }
    return screen->availableGeometry().size() - kWindowFrame;
}

QSize DialogRoom(const QWidget& owner) {
    // By the width, as the size modes go: on a large screen a small window keeps gaps that make it taller than the
    // screen it is made for, and a window manager's frame makes it wider.
    const int width = owner.window()->width();
    for (const QSize classroom : {QSize(640, 480), QSize(800, 600)}) {
        if (width <= classroom.width()) {
            return (classroom - kWindowFrame).boundedTo(ScreenRoom(owner));
        }
    }
    return ScreenRoom(owner);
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

QPoint CentredOver(const QWidget& window, const QWidget& over) {
    const QSize framed = FramedArea(window).size();
    QRect placed = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, framed, FramedArea(*over.window()));
    if (const QScreen* screen = over.screen(); screen != nullptr) {
        const QRect area = screen->availableGeometry();
        placed.moveRight(std::min(placed.right(), area.right()));
        placed.moveBottom(std::min(placed.bottom(), area.bottom()));
        placed.moveTopLeft({std::max(placed.left(), area.left()), std::max(placed.top(), area.top())});
    }
    return placed.topLeft();
}

namespace {

/// Qt's own placement guesses the frame, from the size the dialog had before its layout settled.
class DialogCentring : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog == nullptr || !dialog->isWindow() || dialog->parentWidget() == nullptr) {
            return false;
        }
        if (event->type() == QEvent::Show && !event->spontaneous() && !dialog->testAttribute(Qt::WA_Moved)) {
            // The move also keeps QDialog from placing it after this, until it is hidden again.
            dialog->move(CentredOver(*dialog, *dialog->parentWidget()));
            dialog->setProperty(kCentred, true);
            dialog->setProperty(kCorrections, kMostCorrections);
        } else if ((event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                    event->type() == QEvent::WindowActivate || event->type() == QEvent::Paint) &&
                   dialog->property(kCorrections).toInt() > 0 && KnowsFrame(*dialog)) {
            // A window manager tells the size of its frame only once it has put the dialog on the screen, which
            // then is drawn; and Qt takes in the new frame over several events.
            Correct(*dialog);
        } else if (event->type() == QEvent::Hide && !event->spontaneous() && dialog->property(kCentred).toBool()) {
            dialog->setAttribute(Qt::WA_Moved, false);
            dialog->setProperty(kCentred, false);
            dialog->setProperty(kCorrections, 0);
        }
        return false;
    }

private:
    static constexpr char kCentred[] = "kuralimCentred";
    static constexpr char kCorrections[] = "kuralimCorrections";
    static constexpr int kMostCorrections = 3;

    /// Places the dialog by the frame that the platform window knows, which QWidget's move would not use yet.
    static void Correct(QDialog& dialog) {
        const QPoint wanted = CentredOver(dialog, *dialog.parentWidget());
        if (FramedArea(dialog).topLeft() == wanted) {
            dialog.setProperty(kCorrections, 0);
            return;
        }
        dialog.setProperty(kCorrections, dialog.property(kCorrections).toInt() - 1);
        QTimer::singleShot(0, &dialog, [&dialog] {
            const QMargins frame = dialog.windowHandle()->frameMargins();
            const QPoint wanted = CentredOver(dialog, *dialog.parentWidget());
            dialog.setGeometry({wanted + QPoint(frame.left(), frame.top()), dialog.size()});
        });
    }
};

}  // namespace

void CentreDialogsOverTheirParents() {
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
    // The row of buttons at the bottom stays in sight.
    QLayout* buttons = nullptr;
    if (QLayoutItem* last = old->itemAt(old->count() - 1); last != nullptr && last->layout() != nullptr) {
        // A layout is its own item.
        buttons = old->takeAt(old->count() - 1)->layout();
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
