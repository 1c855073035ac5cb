#include "formats/note/blocks.h"

#include <algorithm>
#include <array>

namespace kuralim {
namespace {

constexpr std::size_t kTagSize = 4;
constexpr std::size_t kShortHeadSize = 2;
constexpr std::size_t kColoursSize = 9;
constexpr std::size_t kLongestHead = kTagSize + kShortHeadSize + kColoursSize + sizeof(std::uint32_t);

struct TagName {
    NoteTag tag;
    std::string_view letters;
};

constexpr auto kTagNames = std::to_array<TagName>({
    {NoteTag::Font, "FONT"},        {NoteTag::Page, "PAGE"},     {NoteTag::Vertical, "TATE"},
    {NoteTag::Background, "BAKG"},  {NoteTag::Music, "BGMD"},    {NoteTag::NoNext, "NNEX"},
    {NoteTag::NoBack, "NBAK"},      {NoteTag::AutoTurn, "AUTO"}, {NoteTag::AutoJump, "AUJP"},
    {NoteTag::Text, "TXTD"},        {NoteTag::Picture, "BMPD"},  {NoteTag::Bubble, "BUBD"},
    {NoteTag::PictureSize, "IMGD"}, {NoteTag::Wave, "WAVD"},     {NoteTag::Object, "OBJD"},
    {NoteTag::VideoSize, "EMBD"},   {NoteTag::WmvSize, "EMB2"},  {NoteTag::Button, "BTND"},
    {NoteTag::Vtr, "VTRD"},         {NoteTag::End, "ENDD"},
});

NoteTag TagOf(std::string_view letters) {
    const auto found = std::find_if(kTagNames.begin(), kTagNames.end(),
                                    [letters](const TagName& name) { return name.letters == letters; });
    return found == kTagNames.end() ? NoteTag::Unknown : found->tag;
}

std::size_t HeadSize(NoteTag tag, ByteView afterTag) {
    if (tag == NoteTag::Background) {
        const bool hasColours = afterTag.size() >= kShortHeadSize && (afterTag[1] & kExplicitColoursFlag) != 0;
        return kShortHeadSize + (hasColours ? kColoursSize : 0);
    }
    return tag == NoteTag::Page ? kShortHeadSize : 0;
}

bool IsSkipped(NoteTag tag) {
    return tag == NoteTag::Unknown || tag == NoteTag::Button || tag == NoteTag::Vtr;
}

}  // namespace

NoteFault FaultOfRead(Status failure) {
    return failure.IsDamaged() ? NoteFault::Truncated : NoteFault::ReadFailed;
}

std::string_view TagLetters(NoteTag tag) {
    const auto found =
        std::find_if(kTagNames.begin(), kTagNames.end(), [tag](const TagName& name) { return name.tag == tag; });
    return found == kTagNames.end() ? std::string_view() : found->letters;
}

std::optional<NoteBlock> NoteBlockWalker::Next() {
    const Result<Bytes> bytes = m_file.Part(m_position, kLongestHead).Read();
    if (!bytes) {
        return Stop(FaultOfRead(bytes.Error()));
    }
    if (bytes->empty()) {
        return Stop(NoteFault::MissingEnd);
    }
    ByteReader fields(*bytes);
    NoteBlock block;
    block.tag = TagOf(AsChars(fields.Take(kTagSize)));
    if (block.tag == NoteTag::End) {
        return Stop(NoteFault::None);
    }
    block.head = ToBytes(fields.Take(HeadSize(block.tag, Slice(*bytes, kTagSize))));
    const std::uint32_t length = block.tag == NoteTag::Page ? 0 : fields.Le32();
    if (!fields.Ok()) {
        return Stop(NoteFault::Truncated);
    }
    block.payload = m_file.Part(m_position + fields.Position(), length);
    if (block.payload.size() < length) {
        return Stop(IsSkipped(block.tag) ? NoteFault::BadLength : NoteFault::Truncated);
    }
    m_position += fields.Position() + length;
    return block;
}

std::nullopt_t NoteBlockWalker::Stop(NoteFault fault) {
    m_fault = fault;
    return std::nullopt;
}

}  // namespace kuralim
