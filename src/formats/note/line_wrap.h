#pragma once

// Where a line of a page breaks. Every program that lays out a page asks page::Flow, which follows this; the mail
// transfer, which has no Qt, follows it too when it fills a note's pages from a mail, so that each page it fills holds
// what a reader shows on it.

namespace kuralim {

/// The room that the end of a paragraph takes on its line.
inline constexpr int kParagraphEndAdvance = 10;

/// Whether an item of `step` that begins at `start` of a line `length` long goes to the next line. The first item of
/// a line always stays, however long it is.
constexpr bool WrapsInLine(int start, int step, int length) {
    return start > 0 && start + step >= length;
}

}  // namespace kuralim
