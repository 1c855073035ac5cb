#include "desktop/input_method.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariant>

namespace kuralim::desktop {
namespace {

constexpr char kOpenState[] = "kuralimImeOpen";

/// Without this test, looking for the session bus could start one.
bool UsesFcitx() {
    const bool configured = qgetenv("QT_IM_MODULE").contains("fcitx") || qgetenv("XMODIFIERS").contains("fcitx");
    return configured && qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace

bool IsImeOpen() {
    return qApp->property(kOpenState).toBool();
}

void SetImeOpen(bool open) {
    qApp->setProperty(kOpenState, open);
    if (UsesFcitx()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            "org.fcitx.Fcitx5", "/controller", "org.fcitx.Fcitx.Controller1", open ? "Activate" : "Deactivate");
        call.setAutoStartService(false);
        QDBusConnection::sessionBus().send(call);
    }
}

}  // namespace kuralim::desktop
