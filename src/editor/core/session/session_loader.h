#pragma once

#include "editor/core/store/note_import.h"
#include "editor/messages/messages.h"
#include "editor/start/environment.h"
#include "formats/leftovers.h"

namespace kuralim::editor {

struct LoadedSession {
    NoteFrontMatter front;
    /// The store holds something that the note's file does not.
    bool changed = false;
    /// Someone else's leftover that the session continues. It stays where it is until the note has been saved.
    std::optional<Leftover> borrowed{};
};

/// Fills the page store with the note that the editor was started for.
class SessionLoader {
public:
    SessionLoader(const Environment& environment, const Messages& messages);

    /// Nothing when the session must end; the reason has been shown. Whatever an earlier session left is safe either
    /// way.
    std::optional<LoadedSession> LoadWithRecovery();

private:
    std::optional<LoadResult> ReadSource();
    LoadResult ReadReplySource(const Path& source);
    LoadResult ReadOwnNote();
    LoadResult StartNewNote();
    std::optional<LoadResult> ContinueLeftover(const Leftover& leftover);
    std::optional<Leftover> ChooseLeftover() const;
    bool IsOwn(const Leftover& leftover) const;
    LoadResult Reported(const Path& file, LoadResult result) const;

    const Environment& m_environment;
    const Messages& m_messages;
    PageFiles m_store;
    /// The unsaved note that the pages came from.
    std::optional<Leftover> m_continued;
};

/// The hidden run: makes a working copy into its leftover's note file. That is the file on the command line, else the
/// oldest working copy's. Deletes nothing unless that succeeds.
bool RecoverWorkingCopy(const Environment& environment, const Messages& messages);

}  // namespace kuralim::editor
