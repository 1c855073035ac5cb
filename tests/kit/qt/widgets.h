#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <ostream>

// Working the widgets of this process as a user would. A control is named by its accessible name or, failing that, by
// its text. What cannot be done throws, which fails the test at that point.
namespace kuralim::kit {

/// The visible control called `name` in `window` for which `fits` holds, or null.
QWidget* FindControl(QWidget& window, const QString& name, const std::function<bool(QWidget*)>& fits = {});

[[noreturn]] void FailMissingControl(QWidget& window, const QString& name);

template <class Widget = QWidget>
Widget& Control(QWidget& window, const QString& name) {
    QWidget* found = FindControl(window, name, [](QWidget* widget) { return dynamic_cast<Widget*>(widget); });
    if (found == nullptr) {
        FailMissingControl(window, name);
    }
    return dynamic_cast<Widget&>(*found);
}

/// Clicks an enabled button. Returns only after any modal dialog that it opens has been answered.
void Click(QWidget& window, const QString& button, Qt::KeyboardModifiers modifiers = {});
/// Sends text to a widget the way an input method does.
void Type(QWidget& widget, const QString& text);
/// Replaces the text of the one-line field `name`.
void Enter(QWidget& window, const QString& name, const QString& text);
/// Picks the entry `item` of the drop-down list `name`.
void Choose(QWidget& window, const QString& name, const QString& item);
/// Clicks or double-clicks the first cell of the list `name` that reads `item`.
void ClickItem(QWidget& window, const QString& name, const QString& item, Qt::KeyboardModifiers modifiers = {});
void DoubleClickItem(QWidget& window, const QString& name, const QString& item);
/// The texts of one column of the list `name`, from the top.
QStringList ItemTexts(QWidget& window, const QString& name, int column = 0);
/// Presses a key in the control that has the focus.
void PressKey(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = {});

/// The texts of the visible labels, one after the other.
QString VisibleText(QWidget& window);

/// The mascot's guide lines of `window` that do not show whole on the lines their "\n" give them: that wrap, that
/// are cut, or that reach out of the window; and the window itself when it is larger than its screen. Each is given
/// with what it needs and what it has.
QStringList GuidesThatDoNotFit(QWidget& window);

/// What of `window` does not show whole: its guide lines as `GuidesThatDoNotFit` finds them, and the words of its
/// buttons, labels, group titles and column headings that are cut, squeezed or out of the window, and the rows of its
/// lists that are lower than their text or lie over the next row.
QStringList TextsThatDoNotFit(QWidget& window);

/// The cells of the list `name` that are narrower than their text, each with its row and column.
QStringList CellsThatDoNotFit(QWidget& window, const QString& name);

/// Runs the event loop until `condition` holds. False when it still does not after a generous time.
[[nodiscard]] bool ProcessEventsUntil(const std::function<bool()>& condition);

/// Saves `<name>.png` in the folder $KURALIM_SHOTS. Does nothing when that is not set.
void SaveScreenshot(QWidget& window, const QString& name);

}  // namespace kuralim::kit

/// Lets GoogleTest print texts.
void PrintTo(const QString& text, std::ostream* out);
