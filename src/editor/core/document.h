#pragma once

#include <QTimer>

#include "editor/core/page_layers/page_drawing.h"
#include "editor/core/page_layers/page_objects.h"
#include "editor/core/text/text_editor.h"

namespace kuralim::editor {

enum class EditMode { Write, Draw, Read };

/// The open note. Only the page being edited is in memory; every page, that one too, lies in the page store, where
/// edits arrive within a second. Pages count from 0.
class CKrwriteDoc {
public:
    /// What the window does when the document changes.
    struct Events {
        /// Something that is shown has changed.
        std::function<void()> changed = [] {};
        /// Another page has been loaded.
        std::function<void()> pageLoaded = [] {};
        /// An edit was refused for want of room.
        std::function<void()> pageFull = [] {};
    };

    CKrwriteDoc(const Environment& environment, PageDrawing& drawing, VideoPanels& videos);

    void SetEvents(Events events) { m_events = std::move(events); }

    /// Takes over the note that has been read into the store, and shows its first page.
    void Open(const NoteFrontMatter& front);
    bool IsNoteLoaded() const { return m_loaded; }
    /// The store's files are no longer this document's: nothing more is written to them.
    void Close();

    const PageFiles& Store() const { return m_store; }
    const NoteFrontMatter& FrontMatter() const { return m_front; }
    const NoteHeader& GetHeader() const { return m_front.header; }
    int PageCount() const { return m_front.header.PageCount(); }
    /// Marks the note changed and rewrites the header file.
    void ChangeHeader(const std::function<void(NoteHeader&)>& change);
    void SetNoteTitle(const Sjis& title);

    /// Whether finishing has anything to save.
    bool IsModified() const { return m_noteChanged || m_drawing.IsModified(); }
    void SetModifiedFlag() { m_noteChanged = true; }

    EditMode GetMode() const { return m_mode; }
    void SetMode(EditMode mode) { m_mode = mode; }

    int GetCurrentPage() const { return m_page; }
    /// Loads a page from the store, forgetting the one in memory and its undo steps. A page without a readable text
    /// file is shown empty.
    void ShowPage(int page);
    /// Writes what has changed of the page, its drawing included, into the store.
    Status SavePageText();
    /// The drawing has changed. It reaches the store as soon as that disturbs nobody.
    void SaveSoon();
    /// SavePageText before the page is left or its files are moved: also drops the undo steps, and the files that only
    /// they needed.
    Status LeavePage();

    /// The store's pages have been inserted, moved or dropped. Shows `page`, or else the last one.
    void PagesArranged(int pageCount, int page);

    TextEditor& Text() { return m_text; }
    const TextEditor& Text() const { return m_text; }
    PageObjects& Objects() { return m_objects; }
    const PageObjects& Objects() const { return m_objects; }
    PageDrawing& Drawing() const { return m_drawing; }
    const PageValues& Values() const { return m_values; }
    /// Marks the page changed; the text follows a new writing mode or standard colour.
    void ChangeValues(const std::function<void(PageValues&)>& change);

    bool HasDrawing() const { return m_drawing.IsModified() || !m_objects.Files().Drawing().empty(); }
    /// Puts a copy of a picture file under the page, on white paper. Gives the message when that fails.
    std::optional<MessageId> LoadBackgroundPicture(const Path& file);
    /// Replaces the drawing by plain paper.
    Status ChangeBackgroundColour(NoteColour paper);

    bool CanUndo();
    /// Steps the drawing back in draw mode, and the text in write mode.
    void Undo();
    void ClearUndo();

private:
    void MarkPageChanged();
    void SaveUnasked();
    Status SaveText();
    Status SaveTextAndDrawing();
    void ShowNewBackground(NoteColour paper);

    PageFiles m_store;
    int m_defaultLevel;
    PageDrawing& m_drawing;
    PageObjects m_objects;
    TextEditor m_text;
    Events m_events;

    NoteFrontMatter m_front;
    EditMode m_mode = EditMode::Write;
    bool m_loaded = false;
    bool m_noteChanged;

    int m_page = 0;
    PageValues m_values;
    /// Only a page whose text the user has edited, now or earlier, is cut at its edge when the note is written.
    bool m_textEdited = false;
    bool m_pageUnsaved = false;
    QTimer m_saveSoon;
};

}  // namespace kuralim::editor
