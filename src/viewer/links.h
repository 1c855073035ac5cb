#pragma once

#include <optional>

#include "base/path.h"
#include "formats/note/text_tokens.h"
#include "page/renderer.h"

namespace kuralim::viewer {

/// The file that a link names in `folder`. Nothing unless the name is a plain one: a note may come from anyone.
std::optional<Path> LinkedNotePath(const Path& folder, const NoteReference& reference);

/// What is said about a hotspot under the pointer; one of the two at most.
struct HoverTexts {
    /// The author's own message, for the tip window.
    Sjis tip{};
    /// Where the hotspot leads, for the status bar.
    Sjis status{};
};

HoverTexts DescribeHotspot(const page::CItemHotspot& hotspot);

}  // namespace kuralim::viewer
