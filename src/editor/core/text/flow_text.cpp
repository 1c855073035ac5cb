#include "editor/core/text/flow_text.h"

#include <algorithm>

namespace kuralim::editor {
namespace {

std::size_t CountRowEnds(std::span<const CellRecord> cells) {
    return std::ranges::count(cells, CellKind::RowEnd, &CellRecord::kind);
}

}  // namespace

CellRecord CharacterCell(std::uint16_t code, const CellRecord& look) {
    CellRecord cell{.style = look.style, .colour = look.colour, .link = look.link, .message = look.message};
    cell.SetCode(code);
    return cell;
}

CellRecord RowEndCell() {
    return {.kind = CellKind::RowEnd};
}

CellRecord ObjectCell(CellKind kind, int number) {
    return {.text = {static_cast<std::uint8_t>(number), 0}, .kind = kind};
}

Cells TextToClipCells(const Sjis& text, const CellRecord& look) {
    constexpr std::size_t kMaxBytes = 5001;
    Cells cells;
    std::size_t rowEnds = 0;
    for (const std::uint16_t code : text.Left(kMaxBytes).Codes()) {
        if (code == 0 || rowEnds == PageText::kMaxParagraphs) {
            break;
        }
        if (code == '\r') {
            cells.push_back(RowEndCell());
            ++rowEnds;
        } else if (code >= ' ') {
            cells.push_back(CharacterCell(code, look));
        }
    }
    return cells;
}

FlowText FlowText::FromParagraphs(const std::vector<Paragraph>& paragraphs, int defaultLevel) {
    FlowText text;
    text.levels = {defaultLevel};
    for (const Paragraph& paragraph : paragraphs) {
        text.levels.back() = std::clamp(paragraph.level, 0, kFontLevels - 1);
        for (const CellRecord& cell : paragraph.cells) {
            if (cell.kind == CellKind::Empty || cell.kind > CellKind::Video) {
                continue;
            }
            text.cells.push_back(cell);
            if (cell.kind == CellKind::RowEnd) {
                text.levels.push_back(defaultLevel);
            }
        }
    }
    return text;
}

std::vector<Paragraph> FlowText::Paragraphs(std::size_t cellLimit) const {
    std::vector<Paragraph> paragraphs;
    bool open = false;
    for (const CellRecord& cell : std::span(cells).first(std::min(cellLimit, cells.size()))) {
        if (!open) {
            paragraphs.push_back({levels[paragraphs.size()], {}});
        }
        paragraphs.back().cells.push_back(cell);
        open = cell.kind != CellKind::RowEnd;
    }
    return paragraphs;
}

std::size_t FlowText::ParagraphAt(std::size_t index) const {
    return CountRowEnds(std::span(cells).first(index));
}

void FlowText::Insert(std::size_t index, std::span<const CellRecord> inserted) {
    const std::size_t paragraph = ParagraphAt(index);
    const int level = levels[paragraph];
    levels.insert(levels.begin() + paragraph, CountRowEnds(inserted), level);
    cells.insert(cells.begin() + index, inserted.begin(), inserted.end());
}

void FlowText::Erase(std::size_t begin, std::size_t end) {
    std::size_t paragraph = ParagraphAt(end);
    for (std::size_t index = end; index-- > begin;) {
        if (cells[index].kind == CellKind::RowEnd) {
            const bool wasEmpty = index == 0 || cells[index - 1].kind == CellKind::RowEnd;
            levels.erase(levels.begin() + (wasEmpty ? paragraph - 1 : paragraph));
            --paragraph;
        }
    }
    cells.erase(cells.begin() + begin, cells.begin() + end);
}

}  // namespace kuralim::editor
