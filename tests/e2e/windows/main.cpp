// The smallest program on the application base: one linked window that shows the commands it receives.
// Arguments: window class, caption, and "ask-first" to ask a question before the window and its event loop.

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "base/files.h"
#include "base/places.h"
#include "desktop/application.h"
#include "desktop/mascot_box.h"
#include "desktop/window_link.h"

int main(int argc, char** argv) {
    using namespace kuralim;
    using namespace kuralim::desktop;

    Application application(argc, argv, "window_probe");
    const QString windowClass = Application::Arguments().value(0);
    if (!application.ClaimSingleInstance(windowClass)) {
        return 0;
    }
    application.OnTerminate([] { ReplaceFile(TempFolder() / "farewell", "さようなら").Ignore(); });

    QWidget window;
    window.setWindowTitle(Application::Arguments().value(1));
    auto* received = new QLabel;
    auto* ask = new QPushButton("たずねる");
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(received);
    layout->addWidget(ask);
    QObject::connect(ask, &QPushButton::clicked, [&] { AskQuestion(&window, "確認", "いいよね？"); });

    const WindowLink link(window, windowClass, [received](const WindowCommand& command) {
        received->setText(QString("command %1, value %2").arg(command.id).arg(command.value));
    });
    if (Application::Arguments().value(2) == "ask-first") {
        AskQuestion(nullptr, "はじめに", "始めますか？");
    }
    window.show();
    return Application::exec();
}
