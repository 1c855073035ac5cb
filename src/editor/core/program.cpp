#include "editor/core/program.h"

#include <QSessionManager>

#include "base/places.h"
#include "desktop/application.h"
#include "desktop/image_workers.h"
#include "desktop/window_names.h"
#include "editor/core/krwrite_app.h"
#include "editor/core/session/session_loader.h"
#include "formats/shared_folders.h"

namespace kuralim::editor {
namespace {

int RunSession(desktop::Application& application, Environment environment) {
    CKrwriteApp editor(std::move(environment));
    application.OnTerminate([&editor] { editor.Suspend(); });
    // The desktop session may be about to end, and the user may still call that off.
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &editor.Frame(),
                     [&editor] { editor.Doc().SavePageText().Ignore(); });
    // From inside the event loop, so that a signal during one of the opening questions ends the program.
    QTimer::singleShot(0, &editor.Frame(), [&editor] {
        if (!editor.OnStartSession()) {
            QCoreApplication::exit(editor.EndedWhileLoading() ? EXIT_SUCCESS : EXIT_FAILURE);
        }
    });
    return application.exec();
}

int RunWith(desktop::Application& application, const CommandLine& commandLine) {
    if (!application.ClaimSingleInstance(desktop::kEditorWindowClass)) {
        return EXIT_SUCCESS;
    }
    GuardSharedFolders(ProgramFolder());
    StartResult start = LoadSettings(commandLine);
    const CMessageCatalog catalog(start.environment.settings.Level);
    const Messages messages(catalog, start.environment.paths.TempFolder);
    if (start.failure) {
        messages.CallTeacher(messages.Text(*start.failure, start.failedFile));
        return EXIT_FAILURE;
    }
    if (commandLine.hiddenStart) {
        return RecoverWorkingCopy(start.environment, messages) ? EXIT_SUCCESS : EXIT_FAILURE;
    }
    return RunSession(application, std::move(start.environment));
}

}  // namespace

int RunEditor(int& argc, char** argv) {
    // Taken before Qt removes what it reads as its own options.
    const CommandLine commandLine = ParseCommandLine({argv + 1, argv + argc});
    argc = 1;
    desktop::Application application(argc, argv, "KRWRITE");
    return desktop::EndOfRun(RunWith(application, commandLine));
}

}  // namespace kuralim::editor
