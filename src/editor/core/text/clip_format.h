#pragma once

#include <optional>

#include "editor/core/text/flow_text.h"

// The editor's own clipboard format; see docs/editor-files.md. In a clip, an object's cell holds its clip number.
namespace kuralim::editor {

/// Takes along only the targets and messages that the cells use.
Bytes BuildClipboardData(const FlowText& clip);
/// Nothing unless every count, length and index is sound: any program can put data on the clipboard.
std::optional<FlowText> ParseClipboardData(ByteView data);

/// With CR LF for a row end, and nothing for an object.
Sjis PlainTextOf(const FlowText& clip);

/// The clip with the lists of `page`, extended by what its cells need. Nothing when they would grow too long.
std::optional<FlowText> WithListsOf(const FlowText& page, const FlowText& clip);

}  // namespace kuralim::editor
