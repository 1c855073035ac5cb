#pragma once

#include "editor/core/store/note_export.h"
#include "editor/core/store/page_files.h"
#include "editor/messages/messages.h"
#include "editor/start/environment.h"

namespace kuralim::editor {

enum class SaveResult {
    Saved,
    /// The note is whole in the store's folder, but could not be copied to its place.
    KeptHere,
    Failed,
};

/// Turns a page store into the note file, telling the user of every failure.
class NoteSaver {
public:
    NoteSaver(const Environment& environment, const Messages& messages, PageFiles store)
        : m_environment(environment), m_messages(messages), m_store(std::move(store)) {}

    /// Saves under the user's name or, in keep-author mode, under that of the note being replaced.
    SaveResult SaveWithRetry(NoteFrontMatter front) const;
    /// Saves the pages that an earlier run left in the store, with the header it left, and text below a page's edge
    /// too, which the pupil has not been asked about. The hidden recovery run keeps the note in the store's folder,
    /// which then counts as saved.
    SaveResult RecoverFromTemp() const;

private:
    Path TempNote() const;
    /// A page that the crash has cost comes back empty, or it would keep all the others from being rescued.
    void ReplaceLostPages(int pageCount) const;
    bool KeepAuthor(NoteHeader& header, Bytes& prefix) const;
    bool WriteTempNote(ByteView prefix, const NoteFrontMatter& front, PageEdges edges) const;
    SaveResult Deliver() const;
    bool CopyWithRetry() const;

    const Environment& m_environment;
    const Messages& m_messages;
    PageFiles m_store;
};

}  // namespace kuralim::editor
