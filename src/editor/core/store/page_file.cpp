#include "editor/core/store/page_file.h"

#include <algorithm>

namespace kuralim::editor {
namespace {

constexpr std::size_t kRecordSize = 12;
constexpr std::size_t kLengthSize = 4;
constexpr std::uint32_t kMostCells = 5050;
constexpr std::uint32_t kNotCounted = 5151;
constexpr int kColourIndexShift = 24;

void WriteValues(ByteWriter& out, const PageValues& values) {
    out.Le32(values.colours.paper.Bgr());
    out.Le32(values.colours.text.Bgr() | values.TextColourIndex() << kColourIndexShift);
    out.Le32(values.colours.link.Bgr());
    out.Le32(values.hideNext);
    out.Le32(values.hidePrevious);
    out.Le32(values.autoSeconds);
    out.Le32(values.autoPage);
    out.Le32(static_cast<std::uint32_t>(values.writingMode));
    out.Le32(values.musicRepeat);
}

PageValues ReadValues(ByteReader& in) {
    PageValues values;
    values.colours.paper = NoteColour::FromBgr(in.Le32());
    values.colours.text = NoteColour::FromBgr(in.Le32());
    values.colours.link = NoteColour::FromBgr(in.Le32());
    values.hideNext = in.Le32() != 0;
    values.hidePrevious = in.Le32() != 0;
    values.autoSeconds = static_cast<std::uint16_t>(in.Le32());
    values.autoPage = static_cast<std::uint8_t>(in.Le32());
    values.writingMode =
        static_cast<WritingMode>(std::min(in.Le32(), static_cast<std::uint32_t>(WritingMode::Manuscript)));
    values.musicRepeat = static_cast<std::uint8_t>(in.Le32());
    return values;
}

/// Empty texts are written too: cells refer to the entries by their place.
void WriteSection(ByteWriter& out, const std::vector<Sjis>& texts) {
    Bytes entries;
    ByteWriter entry(entries);
    for (const Sjis& text : texts) {
        entry.Le32(static_cast<std::uint32_t>(text.size() + 1));
        entry.Put(text.View());
        entry.U8(0);
    }
    out.Le32(static_cast<std::uint32_t>(entries.size()));
    out.Put(entries);
    out.Le32(0);
}

std::vector<Sjis> ReadSection(ByteReader& in) {
    std::vector<Sjis> texts;
    in.Skip(kLengthSize);
    while (const std::uint32_t length = in.Le32()) {
        const Sjis text = Sjis::FromBytes(Slice(in.Take(length), 0, length - 1));
        if (texts.size() < PageText::kMaxListSize) {
            texts.push_back(text);
        }
    }
    return texts;
}

}  // namespace

void WriteRecord(ByteWriter& out, const CellRecord& cell) {
    out.Le16(cell.width);
    out.Le16(cell.height);
    out.Put(cell.text);
    out.U8(0);
    out.U8(cell.style);
    out.U8(cell.colour);
    out.U8(static_cast<std::uint8_t>(cell.kind));
    out.U8(cell.link);
    out.U8(cell.message);
}

CellRecord ReadRecord(ByteReader& in) {
    CellRecord cell;
    cell.width = static_cast<std::int16_t>(in.Le16());
    cell.height = static_cast<std::int16_t>(in.Le16());
    cell.text = {in.U8(), in.U8()};
    in.Skip(1);
    cell.style = in.U8();
    cell.colour = in.U8();
    cell.kind = static_cast<CellKind>(in.U8());
    cell.link = in.U8();
    cell.message = in.U8();
    return cell;
}

Bytes EncodePageFile(const PageFile& page) {
    Bytes bytes;
    ByteWriter out(bytes);
    WriteValues(out, page.values);
    WriteSection(out, page.text.messages);
    WriteSection(out, page.text.targets);
    for (Paragraph& paragraph : page.text.Paragraphs()) {
        if (paragraph.cells.back().kind == CellKind::RowEnd) {
            paragraph.cells.emplace_back();
        }
        out.Le32(static_cast<std::uint32_t>(paragraph.cells.size()));
        out.U8(paragraph.level);
        for (const CellRecord& cell : paragraph.cells) {
            WriteRecord(out, cell);
        }
    }
    out.Le32(0);
    out.Le32(static_cast<std::uint32_t>(page.visibleCells.value_or(kNotCounted)));
    return bytes;
}

std::optional<PageFile> DecodePageFile(ByteView bytes, int defaultLevel) {
    ByteReader in(bytes);
    PageFile page;
    page.values = ReadValues(in);
    std::vector<Sjis> messages = ReadSection(in);
    std::vector<Sjis> targets = ReadSection(in);
    std::vector<Paragraph> paragraphs;
    while (const std::uint32_t count = in.Le32()) {
        if (count > in.Remaining() / kRecordSize || paragraphs.size() == PageText::kMaxParagraphs) {
            return std::nullopt;
        }
        paragraphs.push_back({in.U8(), Cells(count)});
        std::ranges::generate(paragraphs.back().cells, [&] { return ReadRecord(in); });
    }
    if (const std::uint32_t visible = in.Le32(); visible <= kMostCells) {
        page.visibleCells = visible;
    }
    page.text = FlowText::FromParagraphs(paragraphs, defaultLevel);
    page.text.messages = std::move(messages);
    page.text.targets = std::move(targets);
    return in.Ok() ? std::optional(std::move(page)) : std::nullopt;
}

}  // namespace kuralim::editor
