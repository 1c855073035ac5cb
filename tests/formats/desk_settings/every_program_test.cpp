#include <gtest/gtest.h>

#include "client/shell/state/client_state.h"
#include "editor/start/environment.h"
#include "kit/places.h"
#include "viewer/settings.h"

// One sample of KRDESKCL.INI and LOGIN.DAT read by each program's own start: every program must take the keys that
// they share alike.
namespace kuralim {
namespace {

/// What a program took from the files; a program leaves out what it does not read.
struct Seen {
    /// How pages are drawn, as the program hands it to whatever draws them.
    std::optional<DeskSettings::Drawing> drawing;
    std::optional<bool> menuDispChange;
    std::optional<SizeMode> sizeMode;
    std::optional<WordingLevel> level;
    std::optional<NoteFonts> fonts;
    std::optional<Path> noteDataPath;
};

struct Case {
    const char* name;
    Sjis settings;
    Sjis session;
    Seen expected;
};

/// Every program needs a user and their folder to start at all.
const Sjis kSession = "[Config]\r\nUserID=000012\r\n";

Seen Usual() {
    return {.drawing = DeskSettings::Drawing{.autoUrlJump = false,
                                             .imageRect = false,
                                             .transparentObjectIcon = false,
                                             .mojiHeight2Width = false,
                                             .ddbLimit = true},
            .menuDispChange = false,
            .sizeMode = SizeMode::Small,
            .level = WordingLevel::Elementary,
            .fonts = DeskSettings::StandardFonts(),
            .noteDataPath = Path("/srv/notes")};
}

Seen With(std::function<void(Seen&)> change) {
    Seen seen = Usual();
    change(seen);
    return seen;
}

std::vector<Case> Cases() {
    NoteFonts ownFonts = DeskSettings::StandardFonts();
    ownFonts[0] = {.points = 18, .face = "ＭＳ 明朝"};
    return {
        {"defaults", "", "", Usual()},
        {"DDBLimit on", "[Editer]\r\nDDBLimit=on\r\n", "", Usual()},
        {"DDBLimit 1", "[Editer]\r\nDDBLimit=1\r\n", "", With([](Seen& s) { s.drawing->ddbLimit = false; })},
        {"DDBLimit NO", "[Editer]\r\nDDBLimit=NO\r\n", "", With([](Seen& s) { s.drawing->ddbLimit = false; })},
        {"DDBLimit empty", "[Editer]\r\nDDBLimit=\r\n", "", With([](Seen& s) { s.drawing->ddbLimit = false; })},
        {"MojiHeight2Width set by the school", "[Config]\r\nMojiHeight2Width=ON\r\n", "",
         With([](Seen& s) { s.drawing->mojiHeight2Width = true; })},
        {"MojiHeight2Width in the session only", "", "MojiHeight2Width=ON\r\n", Usual()},
        {"ImageRect", "[Viewer]\r\nImageRect=On\r\n", "", With([](Seen& s) { s.drawing->imageRect = true; })},
        {"AutoURLJump", "[Viewer]\r\nAutoURLJump=on\r\n", "", With([](Seen& s) { s.drawing->autoUrlJump = true; })},
        {"TransparentObjectIcon", "[Viewer]\r\nTransparentObjectIcon=ON\r\n", "",
         With([](Seen& s) { s.drawing->transparentObjectIcon = true; })},
        {"MenuDispChange", "[Config]\r\nMenuDispChange=on\r\n", "", With([](Seen& s) { s.menuDispChange = true; })},
        {"SizeMode 1", "", "SizeMode=1\r\n", With([](Seen& s) { s.sizeMode = SizeMode::Medium; })},
        {"SizeMode 5", "", "SizeMode=5\r\n", Usual()},
        {"second grade", "", "ClasID=20105\r\n", With([](Seen& s) { s.level = WordingLevel::Hiragana; })},
        {"second grade, ungraded school", "[System]\r\nSchool=0\r\n", "ClasID=20105\r\n", Usual()},
        {"second grade, empty school", "[System]\r\nSchool=\r\n", "ClasID=20105\r\n", Usual()},
        {"adults", "[System]\r\nSchool=2\r\n", "ClasID=20105\r\n",
         With([](Seen& s) { s.level = WordingLevel::Adult; })},
        {"fonts", "[Font]\r\nLevel0=ＭＳ 明朝\r\nPoint0=18\r\nPoint1=300\r\nPoint2=0\r\nPoint3=abc\r\n", "",
         With([&](Seen& s) { s.fonts = ownFonts; })},
    };
}

Seen Editor() {
    const editor::StartResult start = editor::LoadSettings(editor::ParseCommandLine({"/srv/notes/A.NTD"}));
    EXPECT_FALSE(start.failure);
    const editor::CEditorSettings& settings = start.environment.settings;
    const DeskSettings& desk = start.environment.desk.AtStart();
    return {.drawing = desk.drawing,
            .menuDispChange = desk.config.menuDispChange,
            .sizeMode = settings.SizeMode,
            .level = settings.Level,
            .fonts = start.environment.fonts,
            .noteDataPath = start.environment.paths.UserFolder.Parent()};
}

Seen Viewer() {
    const viewer::ViewerSettings settings = viewer::LoadSettings();
    return {.drawing = settings.Drawing(),
            .menuDispChange = settings.menuDispChange,
            .sizeMode = settings.sizeMode,
            .level = settings.level,
            .fonts = settings.fonts,
            .noteDataPath = settings.noteDataPath};
}

Seen Printing() {
    return {.drawing = DeskSettingsSource().Now().drawing};
}

Seen Client() {
    const client::ClientState state;
    return {.noteDataPath = state.settings.config.noteDataPath};
}

template <typename T>
void ExpectSame(const char* key, const std::optional<T>& seen, const std::optional<T>& expected) {
    if (seen && expected) {
        EXPECT_EQ(*seen, *expected) << key;
    }
}

TEST(EveryProgram, ReadsTheSharedKeysAlike) {
    const std::pair<const char*, Seen (*)()> programs[] = {
        {"KRWRITE", Editor}, {"KRBROWS", Viewer}, {"KRPRESS", Printing}, {"KRDESK", Client}};
    for (const Case& c : Cases()) {
        const kit::TestPc pc;
        ASSERT_TRUE(Profile(pc.home.Put("KRDESKCL.INI", c.settings)).Set("Config", "NoteDataPath", "/srv/notes"));
        pc.temp.Put("LOGIN.DAT", kSession + c.session);
        for (const auto& [program, read] : programs) {
            SCOPED_TRACE(std::string(c.name) + " in " + program);
            const Seen seen = read();
            ExpectSame("drawing", seen.drawing, c.expected.drawing);
            ExpectSame("MenuDispChange", seen.menuDispChange, c.expected.menuDispChange);
            ExpectSame("SizeMode", seen.sizeMode, c.expected.sizeMode);
            ExpectSame("wording", seen.level, c.expected.level);
            ExpectSame("fonts", seen.fonts, c.expected.fonts);
            ExpectSame("NoteDataPath", seen.noteDataPath, c.expected.noteDataPath);
        }
    }
}

}  // namespace
}  // namespace kuralim
