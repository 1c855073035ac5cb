#pragma once

#include <QList>
#include <QPoint>
#include <QSize>

class QBoxLayout;
class QDialog;
class QWidget;

// Windows that fit small classroom screens.
namespace kuralim::desktop {

/// What a top-level window placed on `window`'s screen may take up, less an estimate of the window manager's frame,
/// which cannot be measured before the window is shown.
QSize ScreenRoom(const QWidget& window);
/// Where `window`, with that title bar above it, stands in the middle of its screen, never higher than the top.
QPoint CentredOnScreen(const QWidget& window);
/// Where `move` puts the top-level `window`, with its frame as far as that is known, in the middle of the window of
/// `over`, kept on the screen. Qt's own placement of a dialog guesses a frame and, without a window manager, puts a
/// dialog nearly as large as its parent at the parent's corner.
QPoint CentredOver(const QWidget& window, const QWidget& over);
/// From now on every dialog and message box is shown in the middle of its parent's window, with or without a window
/// manager; one without a parent, or whose parent is hidden or minimised, in the middle of the program's active
/// window, or of the screen when there is none.
/// It stays there as it grows, until the user moves it. A dialog moved before it was shown is left where it is.
/// Called once, by the application's set-up.
void CentreEveryDialog();
/// Such a dialog keeps its top as it grows, moving up only as far as the screen needs.
void KeepTopAsItGrows(QDialog& dialog);

/// For a dialog whose layout is built: where the screen is too small for it, its contents scroll inside it, all but
/// a row of buttons at the bottom, in a layout of its own or a QDialogButtonBox.
void ScrollOnSmallScreen(QDialog& dialog);

/// A row of controls, `trailing` ones at its right end, for a window on `screenOf`'s screen. Where that screen is too
/// narrow for one row, the controls wrap onto further rows, the trailing ones at the end of the last.
QBoxLayout* WrappingRow(const QWidget& screenOf, const QList<QWidget*>& leading, const QList<QWidget*>& trailing);

/// Lays a top-level window over the whole of its screen, at (0, 0) with the screen's size, which holds without a
/// window manager too, as on a classroom kiosk, and in the full-screen state, which a window manager carries out by
/// leaving out its frame and panels. The caller shows the window.
void CoverScreen(QWidget& window);

/// Gives a top-level window the size it wants or, on a smaller screen, as much as the screen holds beside the window
/// frame; never less than its layout needs.
void FitOnScreen(QWidget& window, QSize wanted);

}  // namespace kuralim::desktop
