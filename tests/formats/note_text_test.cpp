#include <gtest/gtest.h>
#include <algorithm>

#include "base/format.h"
#include "formats/note/page_text.h"
#include "kit/note_builder.h"

namespace kuralim {
namespace {

using namespace std::string_literals;

/// Text with "[" for ESC and "]" for FS.
Sjis Escaped(std::string text) {
    std::ranges::replace(text, '[', '\33');
    std::ranges::replace(text, ']', '\34');
    return Sjis::FromBytes(text);
}

NotePage PageOf(const std::string& text) {
    NotePage page;
    page.items = {NoteText{Escaped(text)}};
    return page;
}

/// The blocks, with "|" for an object.
Sjis Joined(const std::vector<NoteItem>& items) {
    Sjis joined;
    for (const NoteItem& item : items) {
        joined += std::holds_alternative<NoteText>(item) ? std::get<NoteText>(item).bytes : "|";
    }
    return joined;
}

TEST(NoteText, IsWrittenAgainAsItWasRead) {
    for (const std::string& text : {
             "a\x95\x5C\r\n\r\nb"s,
             "[1a\r\n]1[3b]3"s,
             "[Ba[Ib]Bc]Id"s,
             "[Ba\r\n]B[Bb]B"s,
             "[C\0\0\xFF"s + "a]C[C\x80\0\0"s + "b]C\r\nc",
             "[M\2\0hi[A03ab]A[A03c]Ad"s,
             "[A\"HTTP://x\"a\r\n]A[A\"HTTP://x\"b]A"s,
         }) {
        EXPECT_EQ(Joined(EncodePageText(DecodePageText(PageOf(text)), kStandardBlack)), Escaped(text)) << text;
    }
}

TEST(NoteText, ToleratesWhatNoWriterWrites) {
    const std::pair<std::string, std::string> cases[] = {
        {"[Ta", "[1a]1"},        {"a[X\2\0[[b]Zc\x1A\n"s, "abc"},
        {"a[\r\nb", "a\r\nb"},   {"a\0b"s, "a"},
        {"a[M\xFF\xFFxyz", "a"}, {"a[A\"open", "a"},
        {"a[C\1", "a"},          {"a\x82\r\nb\x82", "a\r\nb"},
        {"[A00a[Axyb", "ab"},    {"[C\0\1\0a"s, "[C\0\0\x80"s + "a"},
    };
    for (const auto& [text, written] : cases) {
        EXPECT_EQ(Joined(EncodePageText(DecodePageText(PageOf(text)), kStandardBlack)), Escaped(written)) << text;
    }
}

TEST(NoteText, ColourAndLinkRunAcrossAnObjectButStylesClose) {
    NotePage page = PageOf("[C\0\0\xFF[A02[Ba"s);
    page.items.emplace_back(NoteObject::Make(ObjectKind::Picture, "PNG", NotePayload::FromBytes({1}), 30, 20));
    page.items.emplace_back(NoteText{"b"});

    const PageText text = DecodePageText(page, 5);
    EXPECT_EQ(text.paragraphs.at(0).cells.at(1),
              (CellRecord{.width = 30, .height = 20, .colour = 9, .kind = CellKind::Picture, .link = 7}));
    EXPECT_EQ(Joined(EncodePageText(text, kStandardBlack)), Escaped("[C\0\0\xFF[A07[Ba]B|[Bb]A]B"s));

    page.items = {page.items[1]};
    EXPECT_EQ(EncodePageText(DecodePageText(page), kStandardBlack).size(), 2u) << "the picture and an empty text";
    EXPECT_TRUE(EncodePageText({}, kStandardBlack).empty());
}

TEST(NoteText, StaysWithinItsLimits) {
    kit::NoteBuilder note;
    for (int number = 0; number < 61; ++number) {
        note.Link(Format("HTTP://%d", number), "x", Sjis::Number(number));
    }
    const PageText links = DecodePageText(note.Page());
    EXPECT_EQ(links.paragraphs[0].cells[59].link, 159);
    EXPECT_EQ(links.paragraphs[0].cells[60].link, 1);
    EXPECT_EQ(links.paragraphs[0].cells[60].message, 0);

    EXPECT_EQ(DecodePageText(PageOf(std::string(60, '\r'))).paragraphs.size(), 50u);
    const PageText longLine = DecodePageText(PageOf(std::string(3000, 'a').append("\r\nb")));
    ASSERT_EQ(longLine.paragraphs.size(), 1u);
    EXPECT_EQ(longLine.paragraphs[0].cells.size(), 2040u);
}

TEST(NoteText, IsQuotedPlain) {
    EXPECT_EQ(Joined(EncodePageText(DecodeQuotedText(PageOf("[1[Ba\r\n]B]1\r\n[A02b]A")), kStandardBlack)),
              ">a\r\n>\r\n>b");
}

}  // namespace
}  // namespace kuralim
