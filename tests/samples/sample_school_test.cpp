#include <gmock/gmock.h>

#include <filesystem>

#include "base/files.h"
#include "base/process.h"
#include "formats/note/reader.h"
#include "formats/note/text_tokens.h"
#include "kit/places.h"

namespace kuralim {
namespace {

using testing::Contains;
using testing::IsEmpty;
using testing::Not;

std::vector<ObjectKind> KindsOf(const NotePage& page) {
    std::vector<ObjectKind> kinds;
    for (const NoteItem& item : page.items) {
        if (const auto* object = std::get_if<NoteObject>(&item)) {
            kinds.push_back(object->Kind());
        }
    }
    return kinds;
}

std::vector<int> PageLinksOf(const NotePage& page) {
    std::vector<int> targets;
    for (const NoteItem& item : page.items) {
        if (const auto* text = std::get_if<NoteText>(&item)) {
            TextTokenizer tokens(text->bytes);
            while (const std::optional<TextToken> token = tokens.Next()) {
                if (token->kind == TextToken::Kind::PageLink) {
                    targets.push_back(token->number);
                }
            }
        }
    }
    return targets;
}

Note NoteAt(const Path& path) {
    const NoteResult read = ReadNote(NoteReader(path));
    EXPECT_EQ(read.fault, NoteFault::None) << path;
    return read.note;
}

TEST(SampleSchool, ShowsWhatANoteCanHoldWithStampsAndGraphPaperToHand) {
    const kit::ScratchFolder folder;
    const Path school = folder / "school";
    ASSERT_EQ(Process::Start(kit::BuiltProgram("make_sample_school"), {school.Native(), "23456"})->Wait(), 0);

    const Note welcome = NoteAt(school / "share/BBS/B0001/B0000001.NTD");
    ASSERT_EQ(welcome.pages.size(), 2u);
    const NotePage& across = welcome.pages[0];
    const NotePage& down = welcome.pages[1];
    EXPECT_EQ(across.writingMode, WritingMode::Horizontal);
    EXPECT_EQ(down.writingMode, WritingMode::Vertical);
    ASSERT_TRUE(across.background);
    EXPECT_FALSE(across.background->drawing.empty());
    EXPECT_THAT(KindsOf(across), testing::ElementsAre(ObjectKind::Picture, ObjectKind::Sound));
    EXPECT_THAT(PageLinksOf(across), testing::ElementsAre(2));
    EXPECT_THAT(PageLinksOf(down), testing::ElementsAre(1));

    EXPECT_THAT(KindsOf(NoteAt(school / "share/BBS/B0005/B0000002.NTD").pages.at(0)), Contains(ObjectKind::Picture));
    EXPECT_THAT(KindsOf(NoteAt(school / "share/BBS/B0001/B0000002.NTD").pages.at(0)), IsEmpty())
        << "the other posts stay plain text";

    EXPECT_THAT(ListFiles(school / "everyone/スタンプ", "*.PNG"), Not(IsEmpty()));
    EXPECT_THAT(ListFiles(school / "programs/graph_paper", "*.PNG"), Not(IsEmpty()));
    // Copied from the build, which the maker skips when they are missing.
    for (const Path& made :
         std::initializer_list<Path>{"share/DB/D0001/MAP.PNG", "programs/KRDESK.BMP", "www/index.htm"}) {
        EXPECT_TRUE(IsFile(school / made)) << made.Utf8();
    }
}

TEST(SampleSchool, TakesOptionsAsOptionsAndMakesNoFolderOfThem) {
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        std::string said;
    } cases[] = {
        {{"--help"}, 0, "usage: make_sample_school NEW-FOLDER [PORT]"},
        {{"-h"}, 0, "usage: make_sample_school"},
        {{"school", "--help"}, 0, "write ./-name for it"},
        {{"-x", "-h"}, 0, "usage: make_sample_school"},
        {{"--port=1", "school"}, 1, "unknown option --port=1"},
        {{"-school"}, 1, "unknown option -school"},
        {{"--", "school"}, 1, "unknown option --"},
        {{"school", "-1"}, 1, "unknown option -1"},
        {{"school", "70000"}, 1, "70000 is no port"},
        {{"school", "12ab"}, 1, "12ab is no port"},
        {{}, 1, "usage: make_sample_school"},
        {{""}, 1, "usage: make_sample_school"},
        {{"", "1"}, 1, "usage: make_sample_school"},
        {{"school", "1", "2"}, 1, "usage: make_sample_school"},
    };
    const kit::ScratchFolder here;
    const kit::ScratchFolder outputs;
    int number = 0;
    for (const auto& c : cases) {
        const Path output = outputs / Path::FromUtf8(std::to_string(++number));
        ASSERT_EQ(Process::Start(kit::BuiltProgram("make_sample_school"), c.arguments,
                                 {.output = output, .folder = here.Root()})
                      ->Wait(),
                  c.exitCode)
            << testing::PrintToString(c.arguments);
        EXPECT_THAT(ReadText(output)->Utf8(), testing::HasSubstr(c.said)) << testing::PrintToString(c.arguments);
        EXPECT_TRUE(std::filesystem::is_empty(here.Root().Native())) << testing::PrintToString(c.arguments);
    }
}

}  // namespace
}  // namespace kuralim
