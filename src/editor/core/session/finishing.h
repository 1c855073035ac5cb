#pragma once

#include "editor/core/document.h"
#include "editor/core/session/finish_dialogs.h"
#include "formats/leftovers.h"

namespace kuralim::editor {

/// The end of a session: asks the user, saves the note, tells the client and clears the page store.
class Finishing {
public:
    Finishing(const Environment& environment, const Messages& messages, CKrwriteDoc& document)
        : m_environment(environment), m_messages(messages), m_document(document) {}

    /// Someone else's leftover that the note continues; it is deleted once the note has been saved.
    void SetBorrowed(std::optional<Leftover> leftover) { m_borrowed = std::move(leftover); }

    /// True when the editor may close. With `ctrlHeld` the only question is whether to discard the note.
    bool FinishWriting(bool ctrlHeld);
    /// Ends without a question and without saving.
    void Abandon() { CleanUp(false); }

private:
    bool FinishUnchanged();
    FinishChoice AskHowToFinish() const;
    bool Discard();
    bool Save(FinishChoice choice);
    void TellClient(FinishChoice choice) const;
    void CleanUp(bool keepUnsavedNote);

    const Environment& m_environment;
    const Messages& m_messages;
    CKrwriteDoc& m_document;
    std::optional<Leftover> m_borrowed;
    /// A question or the saving is under way.
    bool m_busy = false;
};

/// The first page, from 1, whose stored text runs past the page's edge, where the note leaves it out; none when all
/// of it fits. Blank rows there are no loss.
std::optional<int> FirstPageCutAtItsEdge(const PageFiles& store, int pageCount);

/// Tells the user when writing the page into the store has failed; true when it has not.
bool CheckStored(const Messages& messages, const PageFiles& store, Status stored);

}  // namespace kuralim::editor
