#pragma once

#include "roster/core/editing/class_roster.h"
#include "roster/ui/workplace.h"

namespace kuralim::roster {

/// Reading a class from a file and writing it to one, for as long as that class is open.
class FileCommands {
public:
    FileCommands(QWidget* parent, Workplace& workplace, ClassRoster& roster)
        : m_parent(parent), m_workplace(workplace), m_roster(roster) {}

    void OnReadRosterFile();
    void ExportRosterFile();

private:
    /// Each gives nothing when the user declines.
    std::optional<std::vector<Seat>> ImportRosterFile(const Sjis& text) const;
    std::optional<Path> AskExportFile();

    QWidget* m_parent;
    Workplace& m_workplace;
    ClassRoster& m_roster;
    Path m_file;
};

}  // namespace kuralim::roster
