#include <QApplication>
#include <thread>

#include "base/files.h"
#include "base/format.h"
#include "client/shell/lists/note_picker.h"
#include "desktop/application.h"
#include "desktop/window_link.h"
#include "desktop/window_names.h"
#include "kit/figures.h"
#include "kit/note_builder.h"
#include "kit/qt/start_up.h"
#include "kit/school.h"

namespace kuralim {
namespace {

constexpr int kRuns = 15;

/// The client answers from its event loop, so only when the login is over; by the second answer it has painted.
void WaitForMainMenu(Process& client) {
    while (!Exists(SessionFilePath())) {
        bench::Require(client.IsRunning(), "logging in");
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    const auto window = desktop::FindWindowByClass(desktop::kClientWindowClass);
    bench::Require(window && window->Send(0) && window->Send(0), "reaching the main menu");
}

void MeasureStart() {
    constexpr int kPupils = 15;
    int run = 0;
    bench::ReportStart("Client: from start to the main menu", 2, [&](const ProcessOptions& options) {
        const std::string pupil = std::to_string(kit::kPupil + run++ % kPupils);
        Process client = bench::Launch(kit::BuiltProgram("KRDESK"), {pupil}, options);
        WaitForMainMenu(client);
        return client;
    });
}

void MeasureListing(const kit::School& school) {
    constexpr int kNotes = 1000;
    client::ClientState state;
    state.noteRoot = state.currentNoteFolder = school.NoteFolder(kit::kPupil);
    for (int number = 0; number < kNotes; ++number) {
        const Sjis time = Format("2026%02d%02d09%02d", number % 12 + 1, number % 28 + 1, number % 60);
        const Bytes note =
            kit::NoteBuilder(Format("かんさつ日記 %d", number)).Field(NoteField::TimeStamp, time).Encode();
        school.Put(state.noteRoot / Format("NOTED%02d.NTD", number), note);
    }
    client::NotePicker list(state);
    list.show();
    const auto listAndPaint = [&] {
        list.ListNotes();
        QApplication::processEvents();
    };
    bench::Report("Client: listing and sorting 1,000 notes", bench::Milliseconds(listAndPaint, kRuns), 100, "ms");
    bench::Require(list.Count() == kNotes, "listing every note");
}

}  // namespace
}  // namespace kuralim

int main(int argc, char** argv) {
    using namespace kuralim;
    kit::School school;
    bench::Require(school.InstallPictures(kit::BuiltProgram("KRDESK").Parent()) &&
                       school.Client().Set("Login", "AutoLoginMode", "2"),
                   "setting the client up");
    school.StartServer();
    const kit::ScratchFolder temp;
    const kit::ScopedVariable pc("TEMP", temp.Root().Native());
    const kit::ScopedVariable home("KURALIM_HOME", school.Programs().Native());
    const QApplication application(argc, argv);
    desktop::SetUpDesktop();

    MeasureStart();
    MeasureListing(school);
}
