#include "kit/figures.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace kuralim::bench {
namespace {

double ProcField(const std::string& file, const std::string& label) {
    std::ifstream stream(file);
    for (std::string line; std::getline(stream, line);) {
        if (line.starts_with(label)) {
            return std::stod(line.substr(label.size()));
        }
    }
    Require(false, "reading " + file);
    return 0;
}

std::string Amount(double value, const std::string& unit) {
    char digits[32];
    std::snprintf(digits, sizeof digits, value >= 100 ? "%.0f" : "%.3g", value);
    return digits + (unit.empty() ? "" : " " + unit);
}

void PrintRow(const std::string& figure, const std::string& measured, const std::string& target,
              const std::string& baseline, bool met) {
    std::printf("| %s | %s | %s | %s | %s |\n", figure.c_str(), measured.c_str(), target.c_str(), baseline.c_str(),
                met ? "met" : "**MISSED**");
    std::fflush(stdout);
}

}  // namespace

double Milliseconds(const std::function<void()>& work, int runs) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double PeakMegabytes(int processId) {
    return ProcField("/proc/" + (processId != 0 ? std::to_string(processId) : "self") + "/status", "VmHWM:") / 1024;
}

double ResidentMegabytes(int processId) {
    return ProcField("/proc/" + (processId != 0 ? std::to_string(processId) : "self") + "/status", "VmRSS:") / 1024;
}

double MegabytesRead() {
    return ProcField("/proc/self/io", "rchar:") / (1024 * 1024);
}

void Report(const std::string& figure, double measured, double limit, const std::string& unit) {
    PrintRow(figure, Amount(measured, unit), Amount(limit, unit), "", measured <= limit);
}

void ReportAgainst(const std::string& figure, double measured, double factor, const std::string& baselineName,
                   double baseline, const std::string& unit) {
    PrintRow(figure, Amount(measured, unit), Amount(factor, "x baseline"), baselineName + ": " + Amount(baseline, unit),
             measured <= factor * baseline);
}

void Require(bool condition, const std::string& what) {
    if (!condition) {
        std::fprintf(stderr, "failed: %s\n", what.c_str());
        std::exit(1);
    }
}

}  // namespace kuralim::bench
