#include "formats/note/page_parser.h"

#include <utility>

namespace kuralim {
namespace {

/// No block has more bytes of fields.
constexpr std::size_t kLongestFields = 5;

NoteColour ReadColour(ByteReader& fields) {
    return {fields.U8(), fields.U8(), fields.U8()};
}

}  // namespace

NoteFault PageParser::Take(const NoteBlock& block) {
    NoteObject framed = std::exchange(m_framed, {});
    switch (block.tag) {
    case NoteTag::Background: TakeBackground(block); break;
    case NoteTag::NoNext: m_page.hideNext = true; break;
    case NoteTag::NoBack: m_page.hideBack = true; break;
    case NoteTag::Picture: TakeFile(NoteObject::Block::Picture, block.payload); break;
    case NoteTag::Bubble: TakeFile(NoteObject::Block::Bubble, block.payload); break;
    case NoteTag::Wave: TakeFile(NoteObject::Block::Wave, block.payload); break;
    case NoteTag::Text: return TakeText(block.payload);
    case NoteTag::Vertical:
        m_page.writingMode = block.payload.empty() ? WritingMode::Vertical : WritingMode::Manuscript;
        return TakeFields(block, {});
    default: return TakeFields(block, std::move(framed));
    }
    return NoteFault::None;
}

NoteFault PageParser::TakeFields(const NoteBlock& block, NoteObject framed) {
    if (block.payload.empty()) {
        return NoteFault::None;
    }
    const Result<Bytes> bytes = block.payload.Part(0, kLongestFields).Read();
    if (!bytes) {
        return FaultOfRead(bytes.Error());
    }
    ByteReader fields(*bytes);
    switch (block.tag) {
    case NoteTag::Vertical:
        if (fields.Remaining() >= 2) {
            m_page.grid = {fields.U8(), fields.U8()};
        }
        break;
    case NoteTag::Music: m_page.music = NoteMusic{fields.U8(), block.payload.Part(1)}; break;
    case NoteTag::AutoTurn:
    case NoteTag::AutoJump:
        m_page.autoSeconds = fields.Le16();
        m_page.autoPage = block.tag == NoteTag::AutoJump ? Sjis::FromBytes(Slice(fields.Rest(), 0, 2)).ToInt() : 0;
        break;
    case NoteTag::PictureSize: TakeFrame(NoteObject::Frame::Picture, fields); break;
    case NoteTag::VideoSize:
    case NoteTag::WmvSize: TakeFrame(NoteObject::Frame::Video, fields); break;
    case NoteTag::Button:
        // Most readers skip this block, so a short one damages nothing.
        TakeFrame(NoteObject::Frame::Button, fields);
        return NoteFault::None;
    case NoteTag::Object:
        framed.block = NoteObject::Block::Typed;
        framed.type = Sjis::FromBytes(fields.Take(NoteObject::kTypeSize));
        framed.file = block.payload.Part(NoteObject::kTypeSize);
        if (fields.Ok()) {
            m_page.items.emplace_back(std::move(framed));
        }
        break;
    default: break;
    }
    return fields.Ok() ? NoteFault::None : NoteFault::Truncated;
}

NoteFault PageParser::TakeText(const NotePayload& payload) {
    const Result<Bytes> bytes = payload.Read();
    if (!bytes) {
        return FaultOfRead(bytes.Error());
    }
    m_page.items.emplace_back(NoteText{Sjis::FromBytes(*bytes)});
    return NoteFault::None;
}

void PageParser::TakeBackground(const NoteBlock& block) {
    ByteReader fields(block.head);
    const int kind = fields.U8();
    const int flags = fields.U8();
    NoteBackground background;
    background.drawing = block.payload;
    if ((flags & kExplicitColoursFlag) != 0) {
        background.colours = {ReadColour(fields), ReadColour(fields), ReadColour(fields)};
    } else {
        const PageColourIndexes indexes{kind >> 4, kind & 0x0F, flags >> 4};
        background.indexes = indexes;
        background.colours = {StandardColour(indexes.paper), StandardColour(indexes.text),
                              StandardColour(indexes.link)};
    }
    m_page.background = std::move(background);
}

void PageParser::TakeFile(NoteObject::Block block, const NotePayload& file) {
    if (file.empty()) {
        return;
    }
    NoteObject object;
    object.block = block;
    object.file = file;
    m_page.items.emplace_back(std::move(object));
}

void PageParser::TakeFrame(NoteObject::Frame frame, ByteReader& fields) {
    m_framed.frame = frame;
    m_framed.width = static_cast<std::int16_t>(fields.Le16());
    m_framed.height = static_cast<std::int16_t>(fields.Le16());
    m_framed.options = frame == NoteObject::Frame::Picture ? 0 : fields.U8();
}

}  // namespace kuralim
