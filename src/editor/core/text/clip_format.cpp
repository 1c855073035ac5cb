#include "editor/core/text/clip_format.h"

#include <algorithm>

#include "base/format.h"
#include "editor/core/store/page_file.h"
#include "editor/core/text/jump_links.h"

namespace kuralim::editor {
namespace {

/// The last one is always empty.
constexpr std::size_t kRecords = 5050;
constexpr std::size_t kTotalDigits = 5;
constexpr std::size_t kLengthDigits = 4;
constexpr std::size_t kLongestEntry = 1600;  // Sixty of them still have a total of five digits.
constexpr int kStandardColours = 16;

void WriteList(ByteWriter& out, const std::vector<Sjis>& list) {
    Sjis entries;
    for (const Sjis& entry : list) {
        const Sjis text = entry.Left(kLongestEntry);
        entries += Format("%04d%s", text.size(), text);
    }
    out.Put(Format("%05d%s", entries.size(), entries).View());
}

/// Bytes that follow their count in decimal digits.
std::optional<ByteView> ReadCounted(ByteReader& in, std::size_t digits) {
    const Sjis count = Sjis::FromBytes(in.Take(digits));
    const ByteView bytes = in.Take(count.ToInt());
    return count.IsDigits() && in.Ok() ? std::optional(bytes) : std::nullopt;
}

bool ReadList(ByteReader& in, std::vector<Sjis>& list) {
    const std::optional<ByteView> bytes = ReadCounted(in, kTotalDigits);
    for (ByteReader entries(bytes.value_or(ByteView())); !entries.AtEnd();) {
        const std::optional<ByteView> entry = ReadCounted(entries, kLengthDigits);
        if (!entry || std::ranges::count(*entry, 0) != 0 || list.size() == PageText::kMaxListSize) {
            return false;
        }
        list.push_back(Sjis::FromBytes(*entry));
    }
    return bytes.has_value();
}

bool IsSound(const CellRecord& cell, const FlowText& clip) {
    if (cell.link - CellRecord::kFirstTarget >= std::ssize(clip.targets) || cell.message > clip.messages.size() ||
        cell.colour >= kStandardColours || cell.width < 0 || cell.height < 0) {
        return false;
    }
    switch (cell.kind) {
    case CellKind::SingleByte: return cell.text[0] >= ' ' && !IsLeadByte(cell.text[0]);
    case CellKind::DoubleByte: return IsLeadByte(cell.text[0]) && IsTrailByte(cell.text[1]);
    default: return cell.kind <= CellKind::Video;
    }
}

}  // namespace

Bytes BuildClipboardData(const FlowText& clip) {
    FlowText own = WithListsOf({}, clip).value_or(clip);
    own.cells.resize(kRecords);
    Bytes data;
    ByteWriter out(data);
    for (const CellRecord& cell : own.cells) {
        WriteRecord(out, cell);
    }
    out.Le32(static_cast<std::uint32_t>(own.levels.size()));
    for (const int level : own.levels) {
        out.U8(level);
    }
    WriteList(out, own.targets);
    WriteList(out, own.messages);
    out.U8(0);
    return data;
}

std::optional<FlowText> ParseClipboardData(ByteView data) {
    ByteReader in(data);
    FlowText clip;
    clip.cells.resize(kRecords);
    std::ranges::generate(clip.cells, [&] { return ReadRecord(in); });
    clip.cells.pop_back();
    clip.cells.erase(std::ranges::find(clip.cells, CellKind::Empty, &CellRecord::kind), clip.cells.end());
    const ByteView levels = in.Take(in.Le32());
    clip.levels.assign(levels.begin(), levels.end());
    const bool sound = ReadList(in, clip.targets) && ReadList(in, clip.messages) &&
                       std::ranges::all_of(clip.cells, [&](const CellRecord& cell) { return IsSound(cell, clip); });
    return sound ? std::optional(std::move(clip)) : std::nullopt;
}

Sjis PlainTextOf(const FlowText& clip) {
    FlowText characters = clip;
    std::erase_if(characters.cells, [](const CellRecord& cell) { return cell.IsObject(); });
    return GetSelectedText(characters, {0, characters.cells.size()}, "\r\n");
}

std::optional<FlowText> WithListsOf(const FlowText& page, const FlowText& clip) {
    FlowText result{clip.cells, clip.levels, page.targets, page.messages};
    for (CellRecord& cell : result.cells) {
        const Sjis target = TargetOf(clip, cell);
        const Sjis message = MessageOf(clip, cell);
        cell.message = 0;
        if (!IsLinkable(cell) || (cell.link >= CellRecord::kFirstTarget && target.empty())) {
            cell.link = 0;
            continue;
        }
        if (!target.empty()) {
            const std::optional<std::size_t> place = FindOrAddEntry(result.targets, target, true);
            if (!place) {
                return std::nullopt;
            }
            cell.link = static_cast<std::uint8_t>(CellRecord::kFirstTarget + *place);
        }
        if (!message.empty()) {
            const std::optional<std::size_t> place = FindOrAddEntry(result.messages, message);
            if (!place) {
                return std::nullopt;
            }
            cell.message = static_cast<std::uint8_t>(*place + 1);
        }
    }
    return result;
}

}  // namespace kuralim::editor
