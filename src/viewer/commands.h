#pragma once

namespace kuralim::viewer {

/// What the tool bar, the context menu and the keys ask for.
enum class Command {
    Author,
    Print,
    Copy,
    Reply,
    Jump,
    PreviousPage,
    NextPage,
    End,
    HistoryBack,
    HistoryForward,
};

}  // namespace kuralim::viewer
