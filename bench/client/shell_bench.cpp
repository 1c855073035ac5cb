#include <QApplication>
#include <algorithm>
#include <thread>

#include "base/files.h"
#include "base/format.h"
#include "client/shell/lists/note_picker.h"
#include "desktop/application.h"
#include "desktop/window_link.h"
#include "desktop/window_names.h"
#include "kit/figures.h"
#include "kit/note_builder.h"
#include "kit/school.h"
#include "kit/waiting.h"

namespace kuralim {
namespace {

constexpr int kRuns = 15;

double Median(std::vector<double> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

Process Launch(const Path& program, const std::vector<std::string>& arguments, ProcessOptions options) {
    options.killOnDestruction = true;
    Result<Process> process = Process::Start(program, arguments, options);
    bench::Require(process.Ok(), "starting " + program.Utf8());
    return *std::move(process);
}

/// The client answers from its event loop, so only when the login is over; by the second answer it has painted.
void WaitForMainMenu(Process& client) {
    while (!Exists(SessionFilePath())) {
        bench::Require(client.IsRunning(), "logging in");
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    const auto window = desktop::FindWindowByClass(desktop::kClientWindowClass);
    bench::Require(window && window->Send(0) && window->Send(0), "reaching the main menu");
}

void MeasureStart(const kit::School& school) {
    const Path displayNumber = school.Root() / "display";
    Process xServer = Launch("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-noreset"}, {.output = displayNumber});
    const auto display = [&] {  // follows its remarks about the displays that were taken
        const std::vector<Sjis> lines = ReadText(displayNumber).ValueOr({}).Lines();
        return lines.empty() ? Sjis() : lines.back();
    };
    bench::Require(kit::WaitUntil([&] { return display().IsDigits(); }), "starting Xvfb");
    const ProcessOptions onDisplay = {.environment = {{"DISPLAY", ":" + display().Utf8()}, {"QT_QPA_PLATFORM", "xcb"}},
                                      .output = school.Root() / "output"};

    // In turns, so that both meet the same load.
    std::vector<double> baselines;
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        baselines.push_back(bench::Milliseconds([&] {
            const int exitCode = Launch(kit::BuildFolder() / "bench/client/empty_window", {}, onDisplay).Wait();
            bench::Require(exitCode == 0, "showing an empty window");
        }));
        std::optional<Process> client;
        times.push_back(bench::Milliseconds([&] {
            client = Launch(kit::BuiltProgram("KRDESK"), {std::to_string(kit::kPupil + run)}, onDisplay);
            WaitForMainMenu(*client);
        }));
        client->Terminate();
        client->Wait();
    }
    bench::ReportAgainst("Client: from start to the main menu", Median(times), 2, "an empty Qt window",
                         Median(baselines), "ms");
    xServer.Terminate();
    xServer.Wait();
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

    MeasureStart(school);
    MeasureListing(school);
}
