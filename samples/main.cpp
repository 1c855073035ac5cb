#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/places.h"
#include "samples/layout/school_layout.h"
#include "samples/sample_database.h"
#include "samples/sample_messages.h"

using namespace kuralim;

namespace {

constexpr char kUsage[] =
    "usage: make_sample_school NEW-FOLDER [PORT]\n"
    "Makes a sample school in NEW-FOLDER, which must not exist yet, for a server on PORT (12345 by default).\n"
    "A NEW-FOLDER that begins with \"-\" is taken for an option: write ./-name for it.\n"
    "  -h, --help  shows this and makes nothing\n";

/// A port from 1 to 65535, written in digits alone.
std::optional<std::uint16_t> PortIn(const std::string& text) {
    constexpr int kHighestPort = 65535;
    int port = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (failure != std::errc() || end != text.data() + text.size() || port < 1 || port > kHighestPort) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(port);
}

}  // namespace

int main(int argc, char** argv) {
    constexpr std::uint16_t kDefaultPort = 12345;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // Wherever it stands: whoever asks for help wants no school yet.
    if (std::ranges::any_of(arguments, [](const std::string& each) { return each == "--help" || each == "-h"; })) {
        std::cout << kUsage;
        return EXIT_SUCCESS;
    }
    // Any other word with a dash before it is an option that nobody knows, never a folder to make.
    for (const std::string& argument : arguments) {
        if (argument.starts_with("-")) {
            std::cerr << "make_sample_school: unknown option " << argument << "\n" << kUsage;
            return EXIT_FAILURE;
        }
    }
    // An empty name names no folder to make.
    if (arguments.empty() || arguments.size() > 2 || arguments[0].empty()) {
        std::cerr << kUsage;
        return EXIT_FAILURE;
    }
    const std::optional<std::uint16_t> port = arguments.size() == 2 ? PortIn(arguments[1]) : kDefaultPort;
    if (!port) {
        std::cerr << "make_sample_school: " << arguments[1] << " is no port from 1 to 65535\n";
        return EXIT_FAILURE;
    }
    const Path root = Path::FromUtf8(std::filesystem::absolute(arguments[0]));
    if (Exists(root)) {
        std::cerr << root << " exists and is left as it is.\n";
        return EXIT_FAILURE;
    }
    const samples::SchoolLayout school(root);
    Status made = school.Create(*port);
    if (made) {
        made = school.OfferStickers();
    }
    if (made) {
        made = school.InstallPictures(SiblingProgram("KRDESK").Parent());
    }
    if (made) {
        made = school.InstallSite(SiblingProgram("KRWEBSET").Parent());
    }
    if (made) {
        made = samples::AddSampleDatabase(school);
    }
    if (made) {
        made = samples::AddSampleMap(school, SiblingProgram("KRDESK").Parent());
    }
    if (made) {
        made = samples::AddSampleMessages(school, SiblingProgram("KRDESK").Parent());
    }
    if (made) {
        made = school.InstallPaintSamples(SiblingProgram("KRDESK").Parent());
    }
    if (!made) {
        std::cerr << "Cannot make a school in " << root << ": " << made << '\n';
        RemoveTree(root).Ignore();
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
