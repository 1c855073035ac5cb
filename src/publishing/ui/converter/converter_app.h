#pragma once

namespace kuralim::publishing {

/// KRWEBGEN: one conversion, and its exit code. With "-m" it shows its progress and its messages on the screen;
/// without, it needs no display and writes messages to standard error.
int WebGenMain(int argc, char** argv);
/// The run with "-m", once the application is made and the desktop set up: its exit code.
int WatchedRun();

}  // namespace kuralim::publishing
