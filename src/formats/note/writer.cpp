#include "formats/note/writer.h"

#include "base/format.h"

namespace kuralim {
namespace {

// For readers that only know colour indexes: white paper, and the old table's blue for links.
constexpr std::uint8_t kBackgroundKind = 0xF0;
constexpr std::uint8_t kBackgroundFlags = 0x90 | kExplicitColoursFlag;

Sjis TwoDigits(int number) {
    return Format("%02d", number).Left(2);
}

NoteTag TagOfBlock(NoteObject::Block block) {
    switch (block) {
    case NoteObject::Block::Picture: return NoteTag::Picture;
    case NoteObject::Block::Bubble: return NoteTag::Bubble;
    case NoteObject::Block::Wave: return NoteTag::Wave;
    default: return NoteTag::Object;
    }
}

NoteTag TagOfFrame(const NoteObject& object) {
    switch (object.frame) {
    case NoteObject::Frame::Picture: return NoteTag::PictureSize;
    case NoteObject::Frame::Video: return object.Extension() == "WMV" ? NoteTag::WmvSize : NoteTag::VideoSize;
    default: return NoteTag::Button;
    }
}

Status WriteWhole(const Note& note, NoteWriter::Output output) {
    NoteWriter writer(std::move(output));
    writer.Begin(note.prefix, note.header, note.fonts, static_cast<int>(note.pages.size())).Ignore();
    for (const NotePage& page : note.pages) {
        writer.AddPage(page).Ignore();
    }
    return writer.End();
}

}  // namespace

Status NoteWriter::Begin(ByteView prefix, NoteHeader header, const NoteFonts& fonts, int pageCount) {
    if (pageCount < 1 || pageCount > NoteHeader::kMaxPages || (!prefix.empty() && prefix.size() != NoteHeader::kSize)) {
        Fail(EINVAL);
    }
    m_pageCount = pageCount;
    header.SetPageCount(pageCount);

    constexpr std::size_t kMagicAndVersionSize = 8;
    const NoteHeader current;
    Bytes start = ToBytes(prefix);
    ByteWriter(start).Put(current.View().first(kMagicAndVersionSize));
    ByteWriter(start).Put(header.View().subspan(kMagicAndVersionSize));
    Write(start).Ignore();

    Bytes records;
    ByteWriter fields(records);
    for (const NoteFont& font : fonts) {
        fields.U8(font.points);
        fields.Put(font.face.Left(NoteFont::kMaxFaceSize).View());
        fields.U8(0);
    }
    WriteBlock(NoteTag::Font, records);
    return m_state;
}

Status NoteWriter::AddPage(const NotePage& page) {
    Write(AsBytes(TagLetters(NoteTag::Page))).Ignore();
    Write(TwoDigits(++m_pagesWritten).View()).Ignore();
    if (page.writingMode == WritingMode::Vertical) {
        WriteBlock(NoteTag::Vertical, {});
    } else if (page.writingMode == WritingMode::Manuscript) {
        WriteBlock(NoteTag::Vertical,
                   Bytes{static_cast<std::uint8_t>(page.grid.across), static_cast<std::uint8_t>(page.grid.along)});
    }
    WriteBackground(page.background.value_or(NoteBackground()));
    WriteSettings(page);
    for (const NoteItem& item : page.items) {
        if (const auto* text = std::get_if<NoteText>(&item)) {
            WriteBlock(NoteTag::Text, text->bytes.View());
        } else {
            WriteObject(std::get<NoteObject>(item));
        }
    }
    return m_state;
}

Status NoteWriter::End() {
    if (m_pagesWritten != m_pageCount) {
        Fail(EINVAL);
    }
    return Write(AsBytes(TagLetters(NoteTag::End)));
}

Status NoteWriter::Write(ByteView bytes) {
    if (m_state) {
        m_state = m_output(bytes);
    }
    return m_state;
}

void NoteWriter::WriteBlock(NoteTag tag, ByteView fields, const NotePayload& file) {
    const std::uint64_t length = fields.size() + file.size();
    if (length > UINT32_MAX) {
        Fail(EFBIG);
    }
    Bytes head = ToBytes(TagLetters(tag));
    ByteWriter(head).Le32(static_cast<std::uint32_t>(length));
    ByteWriter(head).Put(fields);
    Write(head).Ignore();
    WriteFile(file);
}

void NoteWriter::WriteFile(const NotePayload& file) {
    if (m_state) {
        m_state = file.WriteTo(*this);
    }
}

void NoteWriter::WriteBackground(const NoteBackground& background) {
    if (background.drawing.size() > UINT32_MAX) {
        Fail(EFBIG);
    }
    Bytes head = ToBytes(TagLetters(NoteTag::Background));
    ByteWriter fields(head);
    fields.U8(kBackgroundKind + (background.drawing.empty() ? background.TextColourIndex() : 0));
    fields.U8(kBackgroundFlags);
    for (const NoteColour colour : {background.colours.paper, background.colours.text, background.colours.link}) {
        fields.Put(Bytes{colour.red, colour.green, colour.blue});
    }
    fields.Le32(static_cast<std::uint32_t>(background.drawing.size()));
    Write(head).Ignore();
    WriteFile(background.drawing);
}

void NoteWriter::WriteSettings(const NotePage& page) {
    if (page.music) {
        const bool hasRepeat = RecogniseRiffOrMidi(page.music->file) != RiffOrMidi::Neither;
        WriteBlock(NoteTag::Music, hasRepeat ? Bytes{page.music->repeat} : Bytes(), page.music->file);
    }
    if (page.hideNext) {
        WriteBlock(NoteTag::NoNext, {});
    }
    if (page.hideBack) {
        WriteBlock(NoteTag::NoBack, {});
    }
    if (page.autoSeconds != 0) {
        Bytes fields;
        ByteWriter(fields).Le16(page.autoSeconds);
        if (page.autoPage >= 1) {
            ByteWriter(fields).Put(TwoDigits(page.autoPage).View());
        }
        WriteBlock(page.autoPage >= 1 ? NoteTag::AutoJump : NoteTag::AutoTurn, fields);
    }
}

void NoteWriter::WriteObject(const NoteObject& object) {
    Bytes type;
    if (object.block == NoteObject::Block::Typed) {
        ByteWriter(type).Field(object.type.View(), NoteObject::kTypeSize);
        if (object.frame != NoteObject::Frame::None) {
            Bytes frame;
            ByteWriter fields(frame);
            fields.Le16(object.width);
            fields.Le16(object.height);
            if (object.frame != NoteObject::Frame::Picture) {
                fields.U8(object.options);
            }
            WriteBlock(TagOfFrame(object), frame);
        }
    }
    WriteBlock(TagOfBlock(object.block), type, object.file);
}

void NoteWriter::Fail(int errorNumber) {
    if (m_state) {
        m_state = Status::Error(errorNumber);
    }
}

Result<Bytes> EncodeNote(const Note& note) {
    Bytes bytes;
    const Status status = WriteWhole(note, [&bytes](ByteView piece) {
        ByteWriter(bytes).Put(piece);
        return Status();
    });
    if (!status) {
        return status;
    }
    return bytes;
}

Status SaveNote(const Path& path, const Note& note) {
    FileReplacement file(path);
    const Status status = WriteWhole(note, [&file](ByteView piece) { return file.Write(piece); });
    return status ? file.Commit() : status;
}

}  // namespace kuralim
