#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "base/files.h"
#include "base/places.h"
#include "samples/layout/school_layout.h"
#include "samples/sample_database.h"
#include "samples/sample_messages.h"

using namespace kuralim;

int main(int argc, char** argv) {
    constexpr std::uint16_t kDefaultPort = 12345;
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: make_sample_school NEW-FOLDER [PORT]\n";
        return EXIT_FAILURE;
    }
    const Path root = Path::FromUtf8(std::filesystem::absolute(argv[1]));
    const auto port = argc == 3 ? static_cast<std::uint16_t>(std::atoi(argv[2])) : kDefaultPort;
    if (Exists(root)) {
        std::cerr << root << " exists and is left as it is.\n";
        return EXIT_FAILURE;
    }
    const samples::SchoolLayout school(root);
    Status made = school.Create(port);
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
