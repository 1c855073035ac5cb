#include "viewer/links.h"

#include "base/format.h"

namespace kuralim::viewer {
namespace {

constexpr std::size_t kMajorDigits = 4;

Sjis DescribeTarget(const Sjis& target) {
    const std::optional<NoteReference> reference = ParseNoteReference(target);
    if (!reference || !reference->file.StartsWithNoCase("C")) {
        return Format("%sにジャンプ", target);
    }
    const int major = reference->file.Mid(1, kMajorDigits).ToInt();
    const int minor = reference->file.Mid(1 + kMajorDigits).ToInt();
    const std::int64_t page = std::int64_t{reference->pageIndex} + 1;
    return minor != 0 ? Format("情報 %d.%dの%dページへ", major, minor, page)
                      : Format("情報 %dの%dページへ", major, page);
}

}  // namespace

std::optional<Path> LinkedNotePath(const Path& folder, const NoteReference& reference) {
    if (!IsPlainName(reference.file)) {
        return std::nullopt;
    }
    const std::size_t dot = reference.file.FindLast('.');
    return folder / (dot == Sjis::npos ? reference.file : reference.file.Mid(0, dot) + ".NTD");
}

HoverTexts DescribeHotspot(const page::CItemHotspot& hotspot) {
    if (hotspot.link && !hotspot.link->message.empty()) {
        // A blank is how an author asks for silence.
        const Sjis& message = hotspot.link->message;
        return {.tip = message == " " || message == "　" ? Sjis() : message};
    }
    if (hotspot.object) {
        return {.status = Format("%sファイルを再生", hotspot.object->Extension())};
    }
    const page::Link& link = *hotspot.link;
    return {.status = link.page != 0 ? Format("%dページにジャンプ", link.page) : DescribeTarget(link.target)};
}

}  // namespace kuralim::viewer
