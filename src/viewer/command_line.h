#pragma once

#include <QStringList>
#include <optional>

#include "base/path.h"

namespace kuralim::viewer {

/// Where the note comes from, which decides the caption and the client screen that is told.
enum class NoteKind { Own, Board, Database, Mail };

struct ViewerArguments {
    /// Absolute, or empty.
    Path notePath;
    /// -B, -D or -M.
    NoteKind kind = NoteKind::Own;
    /// -A: the author may be added to the reader's address book.
    bool offersAddressBook = false;
    /// Cleared by -U, for an anonymous board.
    bool showsAuthor = true;
    /// -R.
    bool offersReply = false;
    /// -Z1.
    bool fullScreen = false;
    /// -P and the page, from 1. Page 0 is the one that the jump history has left last.
    std::optional<int> startPage;
};

/// A switch is a whole argument: "-" or "/", a letter in either case, and the digits of P and Z.
ViewerArguments ParseCommandLine(const QStringList& arguments);

}  // namespace kuralim::viewer
