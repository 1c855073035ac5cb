#pragma once

#include <functional>

#include "roster/core/editing/class_roster.h"
#include "roster/ui/workplace.h"

namespace kuralim::roster {

/// Walks through a class, one disk a pupil; the teacher changes the disk between the questions.
class NoteDiskMaker {
public:
    /// `given` runs when a seat has been given a password, while the run goes on to the next disk.
    NoteDiskMaker(QWidget* parent, Workplace& workplace, ClassRoster& roster, std::function<void(int seat)> given)
        : m_parent(parent), m_workplace(workplace), m_roster(roster), m_given(std::move(given)) {}

    void MakeNoteDisk(int firstSeat);

private:
    /// Each is false when the run ends.
    bool OfferDisk(int seat);
    bool AskDrive();
    bool AskDefaultPassword(int seat);

    QWidget* m_parent;
    Workplace& m_workplace;
    ClassRoster& m_roster;
    std::function<void(int seat)> m_given;
    /// For the pupils who have none; asked once while the class is open.
    Sjis m_defaultPassword;
};

}  // namespace kuralim::roster
