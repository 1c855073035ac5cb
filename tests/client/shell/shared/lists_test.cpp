#include <gmock/gmock.h>

#include "base/files.h"
#include "client/shell/helpers/note_files.h"
#include "client/shell/lists/note_picker.h"
#include "client/shell/lists/row_list.h"
#include "kit/note_builder.h"
#include "kit/places.h"
#include "kit/qt/widgets.h"

namespace kuralim::client {
namespace {

using testing::ElementsAre;

class Picker : public testing::Test {
protected:
    Picker() {
        state.noteRoot = state.currentNoteFolder = folder.Root();
        Write("A.NTD", "re: b", "202604010900");
        Write("B.NTD", "[c]", "199901010900");
        Write("C.NTD", "A", "202605010900");
        Write("発表/D.NTD", "d", "202605010900");
        folder.Put("big.dat", Sjis::Repeat('x', 600));
        picker.ListNotes();
    }

    void Write(const Path& file, const Sjis& title, const Sjis& time) {
        kit::NoteBuilder(title).Field(NoteField::TimeStamp, time).Save(folder / file);
    }

    std::vector<Sjis> Titles() const {
        std::vector<Sjis> titles;
        for (int position = 0; position < picker.Count(); ++position) {
            titles.push_back(picker.At(position).Cell(0));
        }
        return titles;
    }

    const kit::ScratchFolder folder;
    ClientState state;
    NotePicker picker{state};
};

TEST_F(Picker, SortsBelowTheFoldersAndRemembersEachColumnsDirection) {
    EXPECT_THAT(Titles(), ElementsAre("発表", "A", "re: b", "[c]"));
    picker.SelectNote("A.NTD");
    picker.SortBy(3);
    EXPECT_THAT(Titles(), ElementsAre("発表", "[c]", "re: b", "A"));
    picker.SortBy(0);
    picker.SortBy(0);
    EXPECT_THAT(Titles(), ElementsAre("発表", "re: b", "A", "[c]"));
    picker.SortBy(3);
    picker.Relist();
    EXPECT_THAT(Titles(), ElementsAre("発表", "[c]", "re: b", "A"));
    EXPECT_EQ(picker.SelectedNote()->title, "re: b");
}

TEST_F(Picker, WalksIntoAFolderAndOutOfIt) {
    EXPECT_FALSE(picker.Choose());
    EXPECT_THAT(Titles(), ElementsAre("", "d"));
    EXPECT_EQ(state.NoteSubfolder(), "発表");
    EXPECT_FALSE(picker.Choose());
    EXPECT_EQ(picker.Current()->id, "発表");

    picker.Choose();
    ASSERT_TRUE(RemoveTree(folder / "発表"));
    picker.Relist();
    EXPECT_EQ(state.currentNoteFolder, state.noteRoot);
}

TEST_F(Picker, ANewNameIsNeitherTakenNorReservedForTheEditor) {
    folder.Put("noted00.ntd", "x");
    EXPECT_EQ(MakeTempNoteName(folder.Root(), folder / "NOTED01.NTD").Name(), "NOTED02.NTD");
}

TEST(RowList, HidingTheOnlyColumnThatTakesTheRestLeavesTheOthersTheirWidth) {
    RowList list("list");
    list.resize(400, 200);
    list.SetColumns({{.heading = "番号", .sample = "0000"}, {.heading = "題名"}});
    const int numberWidth = list.columnWidth(0);
    list.ShowColumn(1, false);
    EXPECT_EQ(list.columnWidth(0), numberWidth);
    list.ShowColumn(1, true);
    EXPECT_GT(list.columnWidth(1), 0);
}

}  // namespace
}  // namespace kuralim::client
