#pragma once

#include "roster/core/editing/class_roster.h"

class QPainter;
class QWidget;

namespace kuralim::roster {

/// Asks, and prints the class on one page of the default printer.
void PrintRoster(QWidget* parent, const ClassRoster& roster);

/// Seats 1 to 50 on the left, and the rest on the right.
void DrawRoster(QPainter& painter, const ClassRoster& roster);

}  // namespace kuralim::roster
