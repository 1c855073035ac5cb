#pragma once

#include <memory>

#include "base/process.h"
#include "desktop/launch_policy.h"
#include "desktop/opener.h"
#include "editor/messages/messages.h"
#include "formats/note/page_text.h"

namespace kuralim::editor {

/// Sound, Midi or Movie for an extension, with its dot, that begins like one of theirs; else Other.
CellKind MediaKindOf(const Sjis& extension);

/// Hands the page's files to other programs, as far as the school allows. It tells the user of every failure.
class ObjectLauncher {
public:
    /// `settings` is KRDESKCL.INI.
    ObjectLauncher(const Messages& messages, const DeskSettingsSource& settings)
        : m_messages(messages), m_policy(settings) {}

    /// Opens the file of an object button. Gives a kind when the caller is to play the file as that instead.
    std::optional<CellKind> OpenObject(const Path& file);

    /// Returns when the program has ended; false when it did not start.
    bool RunProgram(const Sjis& command, const Path& file);

private:
    void CloseLastProgram();
    void ShowNotOpened(const Sjis& extension) const;
    void ShowRefused(const Sjis& extension) const;

    const Messages& m_messages;
    desktop::LaunchPolicy m_policy;
    std::shared_ptr<Process> m_lastProgram;
};

}  // namespace kuralim::editor
