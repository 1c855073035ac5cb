#pragma once

#include <optional>
#include <vector>

#include "roster/core/editing/class_roster.h"

// A class's names as text: files and the clipboard. A name that comes without a usable password is left pending.

namespace kuralim::roster {

/// One line a seat: a name, and perhaps a tab or a comma and a password.
std::vector<Seat> ReadSeatList(const Sjis& text);
std::vector<Seat> ReadPastedSeats(const Sjis& text);
/// The 99 numbered lines of such a file, with its passwords masked.
std::vector<Sjis> PreviewOfSeatList(const Sjis& text);

/// What another school system has exported.
struct CsvRoster {
    struct Entry {
        Sjis classLabel;
        Sjis name;
        int seat = 0;
    };

    /// Nothing when no line is a known header.
    static std::optional<CsvRoster> Parse(const Sjis& text);

    /// Sorted, each once.
    std::vector<Sjis> ClassLabels() const;
    std::vector<Seat> SeatsOf(const Sjis& classLabel) const;

    std::vector<Entry> entries;
    /// False for the layout that holds one class only.
    bool namesClasses = true;
};

std::vector<Sjis> PreviewOfSeats(const std::vector<Seat>& seats);

/// As it is exported and printed: the cell without its mark.
Sjis ExportedName(const Seat& seat);
/// One line a seat, and no passwords.
Sjis ExportText(const ClassRoster& roster);

}  // namespace kuralim::roster
