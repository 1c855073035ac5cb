#pragma once

#include "formats/note/page_text.h"
#include "kit/media.h"
#include "kit/note_builder.h"

namespace kuralim::editor {

/// The note as the editor writes it: the codec leaves some freedom in how text is split into blocks.
inline kit::NoteBuilder Normalised(kit::NoteBuilder builder) {
    for (NotePage& page : builder.Model().pages) {
        page.items = EncodePageText(DecodePageText(page), page.background.value_or(NoteBackground()).TextColourIndex());
    }
    return builder;
}

/// Three pages. `png` is any small picture. One video cannot be played, which the editor reports when it opens the
/// note.
inline kit::NoteBuilder EveryKindOfBlock(const Bytes& png) {
    kit::NoteBuilder builder("ぜんぶ");
    builder.Field(NoteField::Author, "佐藤 太郎")
        .Colours({{250, 240, 200}, StandardColour(4), StandardColour(9)})
        .Drawing(png)
        .Music(kit::MakeMidi(), 0x82)
        .AutoTurn(30, 3)
        .Heading("見出し")
        .Coloured(2, "みどり")
        .Link(2, "つぎへ", "おしてね")
        .Link("HTTP://example.invalid/", "ホーム")
        .Picture(png)
        .Picture(png, 60, 40)
        .Picture(ToBytes("no picture at all"))
        .Sound(kit::MakeWav())
        .Attachment("MID", kit::MakeMidi())
        .Attachment("AVI", kit::MakeAvi())
        .Attachment("DOC", ToBytes("document"))
        .Video("AVI", kit::MakeAvi(), 66, 91, 4)
        .Video("WMV", ToBytes("no video at all"), 100, 100);
    builder.Page().hideNext = builder.Page().hideBack = true;
    builder.NewPage(WritingMode::Vertical).AutoTurn(5).Text("たて、がき。\n");
    builder.NewPage(WritingMode::Manuscript).Text(Sjis::Repeat('x', 1500));
    return Normalised(builder);
}

}  // namespace kuralim::editor
