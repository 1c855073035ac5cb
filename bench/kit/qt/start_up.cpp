#include "kit/qt/start_up.h"

#include <algorithm>

#include "base/files.h"
#include "kit/figures.h"
#include "kit/places.h"
#include "kit/waiting.h"

namespace kuralim::bench {
namespace {

constexpr int kRuns = 21;

double Median(std::vector<double> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

/// Xvfb writes its display's number behind its remarks about the displays that were taken.
std::string WaitForDisplay(const Path& output) {
    const auto lastLine = [&] {
        const std::vector<Sjis> lines = ReadText(output).ValueOr({}).Lines();
        return lines.empty() ? Sjis() : lines.back();
    };
    Require(kit::WaitUntil([&] { return lastLine().IsDigits(); }), "starting Xvfb");
    return ":" + lastLine().Utf8();
}

void Stop(Process& process) {
    process.Terminate();
    process.Wait();
}

}  // namespace

Process Launch(const Path& program, const std::vector<std::string>& arguments, ProcessOptions options) {
    options.killOnDestruction = true;
    Result<Process> process = Process::Start(program, arguments, options);
    Require(process.Ok(), "starting " + program.Utf8());
    return *std::move(process);
}

void ReportStart(const std::string& figure, double factor, const TimedStart& start) {
    const kit::ScratchFolder logs;
    Process xServer = Launch("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-noreset"}, {.output = logs / "display"});
    const ProcessOptions onDisplay = {
        .environment = {{"DISPLAY", WaitForDisplay(logs / "display")}, {"QT_QPA_PLATFORM", "xcb"}},
        .output = logs / "output"};
    const Path emptyWindow = kit::BuildFolder() / "bench/kit/empty_window/empty_window";

    // In turns, so that both meet the same load.
    std::vector<double> baselines;
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        baselines.push_back(
            Milliseconds([&] { Require(Launch(emptyWindow, {}, onDisplay).Wait() == 0, "showing an empty window"); }));
        std::optional<Process> program;
        times.push_back(Milliseconds([&] { program = start(onDisplay); }));
        Stop(*program);
    }
    ReportAgainst(figure, Median(times), factor, "an empty Qt window", Median(baselines), "ms");
    Stop(xServer);
}

}  // namespace kuralim::bench
