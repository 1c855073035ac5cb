#pragma once

#include "desktop/window_link.h"
#include "editor/core/drawing/page_canvas.h"
#include "editor/core/objects/launcher.h"
#include "editor/core/page_layers/page_sounds.h"
#include "editor/core/session/finishing.h"
#include "editor/core/window/main_frame.h"
#include "editor/core/window/view.h"
#include "editor/dialogs/editor_folder_host.h"
#include "formats/message_catalog.h"
#include "paint/palettes/symbol_palette.h"

namespace kuralim::editor {

/// One session of the editor: the note, the window that shows it, and what the commands share.
class CKrwriteApp {
public:
    explicit CKrwriteApp(Environment environment);
    ~CKrwriteApp();

    /// Shows the window and loads the note. False when the session must end; the reason has been shown.
    bool OnStartSession();
    /// The user ended the program during one of the opening questions, so OnStartSession gave false.
    bool EndedWhileLoading() const { return m_endedWhileLoading; }
    /// The program is being ended from outside: writes the page into the store and leaves that as a leftover.
    void Suspend();

    const Environment& Env() const { return m_environment; }
    const Messages& Tell() const { return m_messages; }
    CKrwriteDoc& Doc() { return m_document; }
    CMainFrame& Frame() { return m_frame; }
    CKrwriteView& View() { return m_view; }
    CommandSet& Commands() { return m_frame.Commands(); }
    paint::CPaintCanvas& Tools() { return m_canvas.Tools(); }
    paint::CSymbolPaletteDlg& Symbols() { return m_symbols; }
    PageSounds& Sounds() { return m_sounds; }
    choosers::FolderHost& Folders() { return m_folders; }
    ObjectLauncher& Launcher() { return m_launcher; }

    /// Shows the document as it is now.
    void Refresh();
    /// Stays in the old mode when the page cannot be stored.
    void SetMode(EditMode mode);
    /// `CKrwriteDoc::LeavePage`, telling the user when it fails.
    bool LeavePage();
    /// Stores the page being edited and shows another one, counted from 0. Does nothing for a page that the note lacks.
    bool GoToPage(int page);
    void StopAllMedia(bool withMusic);
    /// Says so once for each video that has turned out to be unplayable.
    void ReportUnplayableVideo();
    /// Closes the editor without a question and without saving.
    void Abandon();

private:
    void AttachPalettes();
    void ShowPalettes(EditMode mode);
    void ShowSymbolsAtStart();
    void PageLoaded();
    void OnAutoJumpTimer();
    std::optional<NoteHeader> StampedHeader() const;
    void SetStartImeState();
    void ChooseStartMode();
    bool ConfirmClose();
    bool EndWhileLoading();

    const Environment m_environment;
    CMessageCatalog m_catalog;
    Messages m_messages;
    CMainFrame m_frame;
    PageCanvas m_canvas;
    CVideoObjectList m_videos;
    CKrwriteDoc m_document;
    CKrwriteView m_view;
    paint::CSymbolPaletteDlg m_symbols;
    PageSounds m_sounds;
    EditorFolderHost m_folders;
    ObjectLauncher m_launcher;
    QTimer m_autoJump;
    Finishing m_finishing;
    desktop::WindowLink m_link;
    /// The note was opened in read mode by the setting ViewStart, and has not been switched to editing yet.
    bool m_viewStart = false;
    bool m_loading = false;
    bool m_endedWhileLoading = false;
};

/// Whether the user holds the key at this moment; it picks the variant of several commands.
bool IsHeld(Qt::KeyboardModifier key);

}  // namespace kuralim::editor
