#include "viewer/links.h"

#include "base/format.h"

namespace kuralim::viewer {

std::optional<Path> LinkedNotePath(const Path& folder, const NoteReference& reference) {
    if (!IsPlainName(reference.file)) {
        return std::nullopt;
    }
    const std::size_t dot = reference.file.FindLast('.');
    return folder / (dot == Sjis::npos ? reference.file : reference.file.Mid(0, dot) + ".NTD");
}

HoverTexts DescribeHotspot(const page::CItemHotspot& hotspot) {
    if (hotspot.link && !hotspot.link->message.empty()) {
        return {.tip = TipOfMessage(hotspot.link->message)};
    }
    if (hotspot.object) {
        return {.status = Format("%sファイルを再生", hotspot.object->Extension())};
    }
    const page::Link& link = *hotspot.link;
    return {.status = link.page != 0 ? Format("%dページにジャンプ", link.page) : DescribeTarget(link.target)};
}

}  // namespace kuralim::viewer
