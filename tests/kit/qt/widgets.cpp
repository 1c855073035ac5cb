#include "kit/qt/widgets.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QStyleOptionHeader>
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

namespace {

/// The part of `widget` that lies in sight of `window`, in the window's coordinates. What a scroll area holds counts
/// as in sight, since it can be scrolled to.
QRect ShownPart(const QWidget& widget, const QWidget& window) {
    QRect shown(widget.mapTo(&window, QPoint()), widget.size());
    for (const QWidget* holder = widget.parentWidget(); holder != nullptr; holder = holder->parentWidget()) {
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(holder->parentWidget());
            area != nullptr && area->viewport() == holder) {
            return QRect(widget.mapTo(&window, QPoint()), widget.size());
        }
        shown &= QRect(holder->mapTo(&window, QPoint()), holder->size());
        if (holder == &window) {
            break;
        }
    }
    return shown;
}

QString Fault(const QString& what, const QString& text, QSize needed, const QWidget& widget, const QRect& shown) {
    return QString("%1 \"%2\" needs %3x%4 and has %5x%6, in sight %7x%8 at %9,%10")
        .arg(what, text)
        .arg(needed.width())
        .arg(needed.height())
        .arg(widget.width())
        .arg(widget.height())
        .arg(shown.width())
        .arg(shown.height())
        .arg(shown.x())
        .arg(shown.y());
}

/// What a control with a text needs so that none of its words is cut: buttons and labels draw their text unbroken or
/// broken where the label may wrap, group boxes their title above their contents.
std::optional<std::pair<QString, QSize>> TextAndNeed(QWidget& widget) {
    if (auto* button = qobject_cast<QAbstractButton*>(&widget); button != nullptr && !button->text().isEmpty()) {
        return std::pair(button->text(), button->sizeHint());
    }
    if (auto* label = qobject_cast<QLabel*>(&widget);
        label != nullptr && !label->text().isEmpty() && label->property("role") != "guide") {
        const QSize hint = label->sizeHint();
        return std::pair(label->text(), label->wordWrap() ? QSize(0, label->heightForWidth(label->width())) : hint);
    }
    if (auto* box = qobject_cast<QGroupBox*>(&widget); box != nullptr && !box->title().isEmpty()) {
        return std::pair(box->title(), box->minimumSizeHint());
    }
    return std::nullopt;
}

void AddCutHeadings(const QHeaderView& header, QStringList& faults) {
    if (header.orientation() != Qt::Horizontal || header.model() == nullptr) {
        return;
    }
    for (int section = 0; section < header.count(); ++section) {
        if (header.isSectionHidden(section) || header.sectionSize(section) == 0) {
            continue;
        }
        // The heading begins where the section's label does, and is cut off at its border.
        QStyleOptionHeader option;
        option.initFrom(&header);
        option.section = section;
        option.text = header.model()->headerData(section, Qt::Horizontal).toString();
        option.rect = QRect(0, 0, header.sectionSize(section), header.height());
        const int room = header.sectionSize(section) - 1 -
                         header.style()->subElementRect(QStyle::SE_HeaderLabel, &option, &header).left();
        const int needed = header.fontMetrics().tightBoundingRect(option.text).right() + 1;
        if (room < needed) {
            faults << QString("column \"%1\" of %2 needs %3 and has %4")
                          .arg(option.text, header.parentWidget()->accessibleName())
                          .arg(needed)
                          .arg(room);
        }
    }
}

}  // namespace

/// Rows lower than their text, and rows that lie over the next, as a list laid out before its style was known has.
void AddSqueezedRows(const QAbstractItemView& view, QStringList& faults) {
    const QAbstractItemModel* model = view.model();
    if (model == nullptr || view.viewport()->isHidden()) {
        return;
    }
    constexpr int kRowsLooked = 40;
    const int textHeight = view.fontMetrics().height();
    const QString name = NameOf(view);
    for (int row = 0; row < std::min(model->rowCount(), kRowsLooked); ++row) {
        const QRect area = view.visualRect(model->index(row, 0));
        if (area.isEmpty()) {
            continue;
        }
        if (area.height() < textHeight) {
            faults << QString("%1: row %2 is %3 high for text of %4")
                          .arg(name)
                          .arg(row)
                          .arg(area.height())
                          .arg(textHeight);
        }
        const QRect next = row + 1 < model->rowCount() ? view.visualRect(model->index(row + 1, 0)) : QRect();
        if (!next.isEmpty() && next.intersects(area)) {
            faults << QString("%1: row %2 lies over row %3").arg(name).arg(row).arg(row + 1);
        }
    }
}

QStringList TextsThatDoNotFit(QWidget& window) {
    QStringList faults = GuidesThatDoNotFit(window);
    for (QWidget* widget : VisibleControls(window)) {
        if (const auto* header = qobject_cast<const QHeaderView*>(widget)) {
            AddCutHeadings(*header, faults);
            continue;
        }
        if (const auto* view = qobject_cast<const QAbstractItemView*>(widget)) {
            AddSqueezedRows(*view, faults);
        }
        const auto text = TextAndNeed(*widget);
        if (!text) {
            continue;
        }
        const auto& [words, needed] = *text;
        const QRect shown = ShownPart(*widget, window);
        if (widget->width() < needed.width() || widget->height() < needed.height() || shown.size() != widget->size()) {
            faults << Fault(widget->metaObject()->className(), words, needed, *widget, shown);
        }
    }
    return faults;
}

QStringList CellsThatDoNotFit(QWidget& window, const QString& name) {
    auto& view = Control<QAbstractItemView>(window, name);
    const QAbstractItemModel& model = *view.model();
    QStringList faults;
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < model.columnCount(); ++column) {
            const QModelIndex index = model.index(row, column);
            QStyleOptionViewItem option;
            option.initFrom(&view);
            option.features = QStyleOptionViewItem::HasDisplay;
            const int needed = view.itemDelegateForIndex(index)->sizeHint(option, index).width();
            const int has = view.visualRect(index).width();
            if (has > 0 && has < needed) {
                faults << QString("\"%1\" in row %2 needs %3 and has %4")
                              .arg(index.data().toString())
                              .arg(row)
                              .arg(needed)
                              .arg(has);
            }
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
