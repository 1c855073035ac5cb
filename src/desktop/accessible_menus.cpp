#include "desktop/accessible_menus.h"

#include <QAccessibleObject>
#include <QApplication>
#include <QMenu>

namespace kuralim::desktop {
namespace {

class AccessibleProgram : public QAccessibleApplication {
public:
    int childCount() const override { return WindowCount() + (OpenMenu() != nullptr ? 1 : 0); }

    QAccessibleInterface* child(int index) const override {
        return index == WindowCount() ? OpenMenu() : QAccessibleApplication::child(index);
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        return child != nullptr && child == OpenMenu() ? WindowCount() : QAccessibleApplication::indexOfChild(child);
    }

private:
    int WindowCount() const { return QAccessibleApplication::childCount(); }

    static QAccessibleInterface* OpenMenu() {
        return QAccessible::queryAccessibleInterface(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
    }
};

}  // namespace

void ExposePopupMenus() {
    QAccessible::installFactory([](const QString&, QObject* object) -> QAccessibleInterface* {
        return object == qApp ? new AccessibleProgram : nullptr;
    });
}

}  // namespace kuralim::desktop
