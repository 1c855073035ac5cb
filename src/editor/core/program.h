#pragma once

namespace kuralim::editor {

/// The whole of KRWRITE; gives its exit code.
int RunEditor(int& argc, char** argv);

}  // namespace kuralim::editor
