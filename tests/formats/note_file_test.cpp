#include <gtest/gtest.h>
#include <algorithm>

#include "base/files.h"
#include "formats/note/reader.h"
#include "formats/note/writer.h"
#include "kit/failing_disk.h"
#include "kit/media.h"
#include "kit/note_builder.h"
#include "kit/places.h"

namespace kuralim {
namespace {

using namespace std::string_literals;
using kit::NoteBuilder;

const std::string kPlainBackground = "BAKG\xF0\x98\xFF\xFF\xFF\0\0\0\0\0\xFF\0\0\0\0"s;

std::string Block(const std::string& tag, const std::string& payload) {
    Bytes length;
    ByteWriter(length).Le32(payload.size());
    return tag + std::string(AsChars(length)) + payload;
}

NoteReader ReaderOf(ByteView bytes) {
    return NoteReader(NotePayload::FromBytes(ToBytes(bytes)));
}

NoteReader ReaderOfBlocks(const std::string& blocks) {
    return ReaderOf(AsBytes(std::string(AsChars(NoteHeader().View())) + blocks));
}

/// What a note holds from its first page on.
std::string PagesOf(const NoteBuilder& note) {
    const std::string bytes(AsChars(note.Encode()));
    return bytes.substr(bytes.find("PAGE"));
}

NoteBuilder NoteWithEveryBlock() {
    NoteBuilder note("表の題名");
    note.Colours({{1, 2, 3}, {255, 0, 0}, {0, 128, 0}}).Drawing(ToBytes("drawing")).Music(kit::MakeMidi(), 0x82);
    note.AutoTurn(5).Heading("見出し").Coloured(4, "青").Link(2, "つぎ", "メッセージ");
    note.Picture(ToBytes("BM..")).Picture(ToBytes("GIF8"), 30, 20).Sound(ToBytes("RIFF....WAVE"));
    note.NewPage(WritingMode::Vertical).AutoTurn(300, 1).Attachment("mid", kit::MakeMidi());
    note.Attachment("AVI", ToBytes("RIFF....AVI ")).Attachment("MPG", ToBytes("m")).Attachment("c", ToBytes("c"));
    note.NewPage(WritingMode::Manuscript).Video("AVI", ToBytes("a"), 100, 80, 5).Video("WMV", ToBytes("w"), 0, 0);
    note.Object({NoteObject::Block::Bubble, {}, NoteObject::Frame::None, 0, 0, 0, NotePayload::FromBytes({1})});
    note.Object({NoteObject::Block::Typed, "MPG", NoteObject::Frame::Button, 9, 8, 7, NotePayload::FromBytes({1})});
    note.Page().hideNext = note.Page().hideBack = true;
    note.Model().prefix = Bytes(256, 'p');
    return note;
}

TEST(NoteFile, HasItsFieldsAtTheirPlaces) {
    NoteBuilder note(Sjis::Repeat('t', 70));
    note.Field(NoteField::ClassId, "010234").Field(NoteField::ClassName, "sakura");
    note.Field(NoteField::Author, Sjis::Repeat('a', 47) + "山");
    note.Model().header.SetHidesJumpTargets(true);
    note.Model().fonts = {{{12, "A"}, {28, "BB"}, {19, ""}, {16, "D"}}};

    const std::string bytes(AsChars(note.Encode()));
    EXPECT_EQ(bytes.substr(0, 16), "NOTE9804\0\0\0\0\0\0\0\0"s);
    EXPECT_EQ(bytes.substr(80, 48), std::string(47, 'a') + '\0');
    EXPECT_EQ(bytes.substr(144, 32), "010234\0\0\0\0\0\0\0\0"s + "202406121030\0\0\0\0\0\0"s);
    EXPECT_EQ(bytes.substr(176, 72), std::string(63, 't') + "\1\1sakura\0"s);
    EXPECT_EQ(bytes.substr(256), Block("FONT", "\14A\0\34BB\0\23\0\20D\0"s) + "PAGE01" + kPlainBackground + "ENDD");
}

TEST(NoteFile, WritesAPagesBlocksInTheirOrder) {
    NoteBuilder note;
    note.Writing(WritingMode::Manuscript).Colours({.text = {255, 0, 0}}).Music(ToBytes("MThd"), 0x83).AutoTurn(258, 7);
    note.Page().hideNext = note.Page().hideBack = true;
    note.Object(NoteObject::Make(ObjectKind::Picture, ".jpeg", NotePayload::FromBytes({'j'}), 3, 4));
    note.Video("wmv", ToBytes("w"), 5, 6, 4);

    EXPECT_EQ(PagesOf(note), "PAGE01" + Block("TATE", "\37\23") + "BAKG\xF9\x98\xFF\xFF\xFF\xFF\0\0\0\0\xFF\0\0\0\0"s +
                                 Block("BGMD", "\x83MThd") + Block("NNEX", "") + Block("NBAK", "") +
                                 Block("AUJP",
                                       "\2\1"
                                       "07") +
                                 Block("IMGD", "\3\0\4\0"s) + Block("OBJD", "JPGj") + Block("EMB2", "\5\0\6\0\4"s) +
                                 Block("OBJD", "WMVw") + Block("TXTD", "") + "ENDD");
}

TEST(NoteFile, ComesBackToTheSameBytes) {
    const kit::ScratchFolder folder;
    const Path path = NoteWithEveryBlock().Save(folder / "A.NTD");
    const NoteResult read = ReadNote(NoteReader(path));
    ASSERT_EQ(read.fault, NoteFault::None);

    ASSERT_TRUE(SaveNote(path, read.note));
    EXPECT_EQ(*ReadFile(path), NoteWithEveryBlock().Encode());

    std::vector<ObjectKind> kinds;
    for (const NotePage& page : read.note.pages) {
        for (const NoteItem& item : page.items) {
            if (const auto* object = std::get_if<NoteObject>(&item)) {
                kinds.push_back(object->Kind());
            }
        }
    }
    using enum ObjectKind;
    EXPECT_EQ(kinds, (std::vector{Picture, Picture, Sound, Midi, Movie, Movie, Other, Video, Video, Picture, Movie}));
}

TEST(NoteFile, EveryTruncationKeepsThePagesBeforeIt) {
    const Bytes whole = NoteWithEveryBlock().Encode();
    const NoteReader index = ReaderOf(whole);
    for (std::size_t size = 0; size < whole.size(); ++size) {
        const NoteResult read = ReadNote(ReaderOf(Slice(whole, 0, size)));
        const auto begun = std::ranges::count_if(index.Pages(), [size](auto page) { return page.offset <= size; });
        ASSERT_NE(read.fault, NoteFault::None) << size;
        ASSERT_EQ(read.fault == NoteFault::NotANote, size < 512) << size;
        ASSERT_EQ(std::ssize(read.note.pages), std::max<std::ptrdiff_t>(0, begun - 1)) << size;
    }
}

TEST(NoteFile, TellsDamagesApart) {
    const struct {
        std::string blocks;
        NoteFault fault;
    } cases[] = {
        {Block("XYZW", "PAGE02") + Block("VTRD", "v") + Block("BTND", "b") + "ENDD", NoteFault::None},
        {Block("IMGD", "") + Block("OBJD", "") + Block("AUTO", std::string(300, 'a')) + "ENDD", NoteFault::None},
        {Block("IMGD", "ab") + "ENDD", NoteFault::Truncated},
        {Block("OBJD", "ab") + "ENDD", NoteFault::Truncated},
        {"TXTD\xFF\xFF\xFF\xFF"
         "ENDD",
         NoteFault::Truncated},
        {"XYZW\xFF\xFF\xFF\xFF"
         "ENDD",
         NoteFault::BadLength},
        {Block("TXTD", "a"), NoteFault::MissingEnd},
    };
    for (const auto& [blocks, fault] : cases) {
        const NoteReader reader = ReaderOfBlocks("PAGE01" + blocks);
        EXPECT_EQ(reader.ReadPage(1).fault, fault) << blocks;
        EXPECT_EQ(reader.ReadPage(2).fault, NoteFault::Truncated);
    }
}

TEST(NoteFile, ReadsWhatOlderWritersLeft) {
    const NoteReader reader =
        ReaderOfBlocks(Block("FONT", "\11Only") + "PAGE01BAKG\x19\xC0\0\0\0\0"s + Block("EMBD", "\1\0\1\0\0"s) +
                       Block("TXTD", "a") + Block("OBJD", "AVIa") + "ENDD");
    const NotePage page = reader.ReadPage(1).page;
    EXPECT_EQ(page.background->colours, (PageColours{{128, 0, 0}, {255, 0, 0}, {0, 0, 255}}));
    EXPECT_EQ(std::get<NoteObject>(page.items.at(1)).Kind(), ObjectKind::Movie) << "the size is for the next block";
    EXPECT_EQ(reader.Fonts(UsualNoteFonts())[0], (NoteFont{9, "Only"}));
    EXPECT_EQ(reader.Fonts(UsualNoteFonts())[1], UsualNoteFonts()[1]);

    Bytes header = ToBytes(NoteHeader().View());
    std::ranges::copy("9703150845"s, header.begin() + 160);
    EXPECT_EQ(NoteHeader(header).WrittenAt(), (LocalTime{1997, 3, 15, 8, 45}));
}

TEST(NoteFile, GivesOnlyExtensionsThatAreSafeInAName) {
    const std::pair<std::string, Sjis> cases[] = {
        {"txt", "TXT"}, {"c\0x"s, "C"}, {" 7z", "7Z"}, {"../", ""}, {"a b", ""}, {"   ", ""}, {"\x95\x5C", ""},
    };
    for (const auto& [type, extension] : cases) {
        NoteObject object;
        object.block = NoteObject::Block::Typed;
        object.type = Sjis::FromBytes(type);
        EXPECT_EQ(object.Extension(), extension) << type;
    }
}

TEST(NoteFile, FindsTheFirstPageWithMedia) {
    const kit::ScratchFolder folder;
    NoteBuilder note;
    note.Text("あ").NewPage().NewPage();
    EXPECT_EQ(FindFirstMediaPage(note.Save(folder / "A.NTD")), 0);
    EXPECT_EQ(FindFirstMediaPage(folder.Put("CUT.NTD", Slice(note.Encode(), 0, 340))), kMediaScanUnreadable);
    EXPECT_EQ(FindFirstMediaPage(note.Drawing({1}).NewPage().Sound({1}).Save(folder / "A.NTD")), 3);
    EXPECT_EQ(FindFirstMediaPage(folder.Put("B.NTD", "no note")), kMediaScanNotANote);
    EXPECT_EQ(FindFirstMediaPage(folder / "NONE.NTD"), kMediaScanUnreadable);
}

TEST(NoteFile, AFailedSaveLeavesTheOldNote) {
    const kit::ScratchFolder folder;
    const Path path = NoteBuilder("古い").Save(folder / "A.NTD");
    NoteBuilder note("新しい");
    {
        const kit::FailingDisk disk({.after = 3, .within = folder.Root().Utf8()});
        EXPECT_TRUE(SaveNote(path, note.Model()).IsDiskFull());
    }
    note.Object(NoteObject::Make(ObjectKind::Other, "TXT", *NotePayload::FromFile(folder.Put("X.TXT", "long text"))));
    folder.Put("X.TXT", "short");
    EXPECT_FALSE(SaveNote(path, note.Model()));
    EXPECT_FALSE(SaveNote(path, Note()));
    EXPECT_EQ(ReadNoteHeader(path)->Title(), "古い");
}

}  // namespace
}  // namespace kuralim
