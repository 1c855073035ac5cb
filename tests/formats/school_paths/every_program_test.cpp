#include <gtest/gtest.h>

#include "base/files.h"
#include "gateway/core/settings/gateway_settings.h"
#include "kit/places.h"
#include "printing/contents/school_folders.h"
#include "publishing/core/settings/web_paths.h"
#include "roster/core/files/school.h"
#include "server/core/config.h"

// The same paths files read by each program's own start: where the rules agree, every program must find the same
// folders, and where they differ, only in the way its own rule says.
namespace kuralim {
namespace {

/// What a program took; it leaves out what it does not read.
struct Seen {
    std::optional<Path> data;
    std::optional<Path> network;
    std::optional<Path> home;
    std::optional<Path> spool;
    std::optional<Path> noteData;
};

struct Case {
    const char* name;
    Sjis adminKit;  ///< ADMINKIT.INI beside the programs; "ETC" stands for the server's settings folder.
    Sjis besideProgram;
    Sjis inEtc;
    /// By the rule that all share. Missing ones are empty.
    Seen expected;
};

const Path kData = "/school/data";
const Path kNet = "/school/net";
const Path kHome = "/school/home";
const Path kSpool = "/school/spool";
const Sjis kAll =
    "[System]\r\nKuralimPath=/school/data\r\nNetworkPath=/school/net\r\nHomePath=/school/home\r\n"
    "SpoolPath=/school/spool\r\n";
const Sjis kElsewhere = "[System]\r\nKuralimPath=/other\r\nNetworkPath=/other\r\nHomePath=/other\r\n";

/// In `programs`, where the relative ones lie.
std::vector<Case> Cases(const Path& programs) {
    return {
        {"beside the programs", "", kAll, "", {kData, kNet, kHome, kSpool, Path()}},
        {"through EtcPath",
         "[System]\r\nEtcPath=ETC\r\n" + kAll.Mid(10),
         kElsewhere,
         kElsewhere,
         {kData, kNet, kHome, kSpool, Path()}},
        {"relative",
         "",
         "[System]\r\nKuralimPath=data\r\nNetworkPath=data/net\r\n",
         "",
         {programs / "data", programs / "data/net", Path(), Path(), Path()}},
        {"only the data root",
         "",
         "[System]\r\nKuralimPath=/school/data\r\n",
         "",
         {kData, Path(), Path(), Path(), Path()}},
        {"empty values",
         "",
         "[System]\r\nKuralimPath=/school/data\r\nNetworkPath=\r\nHomePath=\r\nNoteDataPath=\r\nSpoolPath=\r\n",
         "",
         {kData, Path(), Path(), Path(), Path()}},
        {"only in the server's NOTESYS.INI",
         "[System]\r\nEtcPath=ETC\r\nKuralimPath=/school/data\r\n",
         "",
         kAll,
         {kData, Path(), Path(), Path(), Path()}},
        {"the rest beside the programs",
         "[System]\r\nEtcPath=ETC\r\nKuralimPath=/school/data\r\n",
         "[System]\r\nNetworkPath=/school/net\r\nHomePath=/school/home\r\n",
         kElsewhere,
         {kData, Path(), Path(), Path(), Path()}},
        {"no paths file", "", "", "", {Path(), Path(), Path(), Path(), Path()}},
    };
}

std::map<std::string, Seen> SeenByEach(const Path& programs) {
    std::map<std::string, Seen> seen;
    server::Config config;
    config.load(programs).reset();
    seen["KRHOSTD"] = {config.kuralimPath, config.networkPath, config.homePath, config.spoolPath, config.noteDataPath};
    const roster::School school = roster::School::Locate(programs);
    seen["KRROSTR"] = {school.kuralimPath, school.networkPath, school.homePath, {}, school.noteDataPath};
    const printing::SchoolFolders printing = printing::SchoolFolders::Find(programs);
    seen["KRPRESS"] = {printing.dataRoot, printing.networkRoot, {}, {}};
    // KRWEBGEN and KRWEBSET start alike.
    const publishing::WebPaths web = publishing::WebPaths::Find(programs);
    seen["KRWEBGEN"] = {web.dataRoot, web.networkRoot, {}, {}};
    seen["POSTMAN"] = {{}, {}, {}, gateway::LoadSettings(programs).spoolPath};
    return seen;
}

/// Where a program's own rule differs from the shared one.
Seen ByItsOwnRule(const std::string& program, const Case& each, const Path& programs) {
    Seen seen = each.expected;
    if (program == "KRHOSTD") {
        // NetworkPath and HomePath that are missing default to KuralimPath, NoteDataPath to a folder beside it.
        const bool missing = std::string_view(each.name) != "empty values";
        seen.network = seen.network->empty() && missing ? seen.data : seen.network;
        seen.home = seen.home->empty() && missing ? seen.data : seen.home;
        seen.noteData = missing ? programs / "nothing" : Path();
    } else if (program == "KRROSTR" && std::string_view(each.name) == "the rest beside the programs") {
        // What ADMINKIT.INI lacks comes from NOTESYS.INI beside the program.
        seen.network = kNet;
        seen.home = kHome;
    } else if (program == "POSTMAN" && seen.spool->empty()) {
        seen.spool = programs;
    }
    return seen;
}

TEST(SchoolPaths, EveryProgramFindsTheSameFoldersButForItsOwnRule) {
    for (std::size_t index = 0; index < Cases({}).size(); ++index) {
        const kit::ScratchFolder programs;
        const kit::ScratchFolder etc;
        const Case each = Cases(programs.Root())[index];
        const auto put = [](const kit::ScratchFolder& folder, const Path& name, const Sjis& text) {
            if (!text.empty()) {
                folder.Put(name, text);
            }
        };
        put(programs, Path("ADMINKIT.INI"), each.adminKit.Replaced("ETC", etc.Root().Text()));
        put(programs, Path("NOTESYS.INI"), each.besideProgram);
        put(etc, Path("NOTESYS.INI"), each.inEtc);
        for (const auto& [program, seen] : SeenByEach(programs.Root())) {
            const Seen wanted = ByItsOwnRule(program, each, programs.Root());
            const std::string what = std::string(each.name) + ", " + program;
            const auto expect = [&](const std::optional<Path>& got, const std::optional<Path>& expected,
                                    const char* key) {
                if (got) {
                    EXPECT_EQ(*got, *expected) << what << ", " << key;
                }
            };
            expect(seen.data, wanted.data, "KuralimPath");
            expect(seen.network, wanted.network, "NetworkPath");
            expect(seen.home, wanted.home, "HomePath");
            expect(seen.spool, wanted.spool, "SpoolPath");
            expect(seen.noteData, wanted.noteData, "NoteDataPath");
        }
    }
}

}  // namespace
}  // namespace kuralim
