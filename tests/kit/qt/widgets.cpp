#include "kit/qt/widgets.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <stdexcept>

namespace kuralim::kit {
namespace {

constexpr int kPatienceMs = 60'000;

[[noreturn]] void Fail(const QString& what) {
    throw std::runtime_error(what.toStdString());
}

QString NameOf(const QWidget& widget) {
    const auto* button = qobject_cast<const QAbstractButton*>(&widget);
    return widget.accessibleName().isEmpty() && button != nullptr ? button->text() : widget.accessibleName();
}

QList<QWidget*> VisibleControls(QWidget& window) {
    QList<QWidget*> controls = window.findChildren<QWidget*>();
    controls.removeIf(
        [&](QWidget* widget) { return widget->window() != window.window() || !widget->isVisibleTo(&window); });
    return controls;
}

QPoint CentreOfItem(QAbstractItemView& view, const QString& item) {
    const QAbstractItemModel& model = *view.model();
    for (int column = 0; model.hasIndex(0, column); ++column) {
        const QModelIndexList found =
            model.match(model.index(0, column), Qt::DisplayRole, item, 1, Qt::MatchExactly | Qt::MatchRecursive);
        if (!found.isEmpty()) {
            view.scrollTo(found.first());
            return view.visualRect(found.first()).intersected(view.viewport()->rect()).center();
        }
    }
    Fail("The list has no item " + item);
}

}  // namespace

QWidget* FindControl(QWidget& window, const QString& name, const std::function<bool(QWidget*)>& fits) {
    for (QWidget* widget : VisibleControls(window)) {
        if (NameOf(*widget) == name && (!fits || fits(widget))) {
            return widget;
        }
    }
    return nullptr;
}

void FailMissingControl(QWidget& window, const QString& name) {
    QStringList names;
    for (const QWidget* widget : VisibleControls(window)) {
        names << NameOf(*widget);
    }
    names.removeAll("");
    Fail(QString("\"%1\" has no fitting control \"%2\", only: %3").arg(window.windowTitle(), name, names.join(", ")));
}

void Click(QWidget& window, const QString& button, Qt::KeyboardModifiers modifiers) {
    auto& control = Control<QAbstractButton>(window, button);
    if (!control.isEnabled()) {
        Fail("The button is disabled: " + button);
    }
    // Check boxes and radio buttons take clicks only on their mark and text, which begin at the left.
    const QPoint spot(std::min(control.width(), control.height()) / 2, control.height() / 2);
    QTest::mouseClick(&control, Qt::LeftButton, modifiers, spot);
}

void Type(QWidget& widget, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(&widget, &event);
}

void Enter(QWidget& window, const QString& name, const QString& text) {
    auto& field = Control<QLineEdit>(window, name);
    field.clear();
    Type(field, text);
}

void Choose(QWidget& window, const QString& name, const QString& item) {
    auto& list = Control<QComboBox>(window, name);
    const int index = list.findText(item);
    if (index < 0) {
        Fail("The list has no item " + item);
    }
    list.setCurrentIndex(index);
    Q_EMIT list.activated(index);
}

void ClickItem(QWidget& window, const QString& name, const QString& item, Qt::KeyboardModifiers modifiers) {
    auto& view = Control<QAbstractItemView>(window, name);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, CentreOfItem(view, item));
}

void DoubleClickItem(QWidget& window, const QString& name, const QString& item) {
    ClickItem(window, name, item);
    auto& view = Control<QAbstractItemView>(window, name);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, CentreOfItem(view, item));
}

QStringList ItemTexts(QWidget& window, const QString& name, int column) {
    const QAbstractItemModel& model = *Control<QAbstractItemView>(window, name).model();
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row) {
        texts << model.index(row, column).data().toString();
    }
    return texts;
}

void PressKey(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(window.focusWidget() != nullptr ? window.focusWidget() : &window, key, modifiers);
}

QString VisibleText(QWidget& window) {
    QStringList texts;
    for (const QWidget* widget : VisibleControls(window)) {
        if (const auto* label = qobject_cast<const QLabel*>(widget); label != nullptr && !label->text().isEmpty()) {
            texts << (label->textFormat() == Qt::RichText ? label->accessibleName() : label->text());
        }
    }
    return texts.join('\n');
}

QStringList GuidesThatDoNotFit(QWidget& window) {
    // Layouts settle in posted events.
    QApplication::processEvents();
    QStringList faults;
    const QScreen* screen = window.screen();
    if (const QSize room = screen != nullptr ? screen->availableSize() : window.size();
        window.isWindow() && (window.width() > room.width() || window.height() > room.height())) {
        faults << QString("the window needs %1x%2 on a screen of %3x%4")
                      .arg(window.width())
                      .arg(window.height())
                      .arg(room.width())
                      .arg(room.height());
    }
    for (QWidget* widget : VisibleControls(window)) {
        const auto* label = qobject_cast<const QLabel*>(widget);
        if (label == nullptr || label->property("role") != "guide" || label->text().isEmpty()) {
            continue;
        }
        // Unbroken, the label asks for the room that its lines need.
        const QSize needed =
            label->wordWrap() ? QSize(label->width(), label->heightForWidth(QWIDGETSIZE_MAX)) : label->sizeHint();
        const QRect shown(label->mapTo(&window, QPoint()), label->size());
        const bool wraps = label->wordWrap() && label->heightForWidth(label->width()) > needed.height();
        if (wraps || label->width() < needed.width() || label->height() < needed.height() ||
            !window.rect().contains(shown)) {
            faults << QString("\"%1\" needs %2x%3 and has %4x%5 at %6,%7 in %8x%9")
                          .arg(label->text())
                          .arg(needed.width())
                          .arg(needed.height())
                          .arg(shown.width())
                          .arg(shown.height())
                          .arg(shown.x())
                          .arg(shown.y())
                          .arg(window.width())
                          .arg(window.height());
        }
    }
    return faults;
}

bool ProcessEventsUntil(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, kPatienceMs);
}

void SaveScreenshot(QWidget& window, const QString& name) {
    const QString folder = qEnvironmentVariable("KURALIM_SHOTS");
    if (!folder.isEmpty() && !(QDir().mkpath(folder) && window.grab().save(folder + '/' + name + ".png"))) {
        Fail("Cannot save a screenshot in " + folder);
    }
}

}  // namespace kuralim::kit

void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
