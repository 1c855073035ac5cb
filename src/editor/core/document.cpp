#include "editor/core/document.h"

#include "base/files.h"
#include "imaging/pictures/picture.h"

namespace kuralim::editor {
namespace {

/// The most typing that a crash can cost.
constexpr std::chrono::milliseconds kSaveDelay(500);

}  // namespace

CKrwriteDoc::CKrwriteDoc(const Environment& environment, PageDrawing& drawing, VideoPanels& videos)
    : m_store(environment.paths.TempFolder),
      m_defaultLevel(environment.settings.DefaultFontLevel),
      m_drawing(drawing),
      m_objects(environment, videos),
      m_text(m_objects, UndoRing(environment.settings.UndoTextMode, environment.settings.WordUndoCount),
             {.edited =
                  [this] {
                      m_textEdited = true;
                      MarkPageChanged();
                  },
              .refused = [this] { m_events.pageFull(); }}),
      m_noteChanged(environment.start.startChanged) {
    // A failure here loses nothing yet: the page stays unsaved, and leaving it reports the trouble.
    m_saveSoon.setSingleShot(true);
    m_saveSoon.callOnTimeout([this] { (m_drawing.IsAtRest() ? SavePageText() : SaveText()).Ignore(); });
    m_text.History().OnSnapshot([this] { SaveText().Ignore(); });
}

void CKrwriteDoc::Open(const NoteFrontMatter& front) {
    m_front = front;
    m_objects.SetFonts(front.fonts);
    m_loaded = true;
    ShowPage(0);
}

void CKrwriteDoc::Close() {
    m_loaded = false;
    m_objects.Videos().RemoveAll();
}

void CKrwriteDoc::ChangeHeader(const std::function<void(NoteHeader&)>& change) {
    change(m_front.header);
    m_noteChanged = true;
    m_store.WriteHeaderTemp(m_front).Ignore();  // Only a recovery reads it; finishing takes the header from memory.
    m_events.changed();
}

void CKrwriteDoc::SetNoteTitle(const Sjis& title) {
    ChangeHeader([&](NoteHeader& header) { header.Set(NoteField::Title, title); });
}

void CKrwriteDoc::ShowPage(int page) {
    m_page = page;
    m_objects.LoadPageObjectsFromTemp(m_store, page);
    const Result<PageFile> stored = m_store.LoadPageText(page, m_defaultLevel);
    PageFile file = stored.ValueOr({{}, FlowText::FromParagraphs({}, m_defaultLevel), {}});
    m_values = file.values;
    if (page + 1 == PageCount()) {
        m_values.autoSeconds = 0;
        m_values.musicRepeat &= NoteMusic::kCountMask;
    }
    m_textEdited = file.visibleCells.has_value();
    // A file that is there but could not be read is left alone, unless the user writes the page anew.
    m_pageUnsaved = stored.Error().IsNotFound();
    m_text.Load(std::move(file.text), m_values.writingMode, m_values.TextColourIndex());
    m_drawing.LoadPicture(m_objects.Files().Drawing(), m_values.colours.paper);
    ClearUndo();
    m_events.pageLoaded();
}

void CKrwriteDoc::MarkPageChanged() {
    m_noteChanged = true;
    m_pageUnsaved = true;
    SaveSoon();
    m_events.changed();
}

void CKrwriteDoc::SaveSoon() {
    if (!m_saveSoon.isActive()) {
        m_saveSoon.start(kSaveDelay);
    }
}

Status CKrwriteDoc::SaveText() {
    if (!m_loaded || !m_pageUnsaved) {
        return {};
    }
    const TextGrid& grid = m_text.Grid();
    const Status saved = m_store.SavePageText(
        m_page, {m_values, grid.Text(), m_textEdited ? std::optional(grid.CountPageCells()) : std::nullopt});
    m_pageUnsaved = !saved;
    return saved;
}

Status CKrwriteDoc::SavePageText() {
    m_drawing.EndFloatingTool();
    if (const Status saved = SaveText(); !saved || !m_loaded || !m_drawing.IsModified()) {
        return saved;
    }
    m_noteChanged = true;
    return m_objects.Files().Replace(StoreFile::Drawing, ".BMP",
                                     [this](const Path& file) { return m_drawing.SavePicture(file); });
}

Status CKrwriteDoc::LeavePage() {
    const Status saved = SavePageText();
    if (saved) {
        ClearUndo();
        // An unreadable text file may still need every object.
        if (m_textEdited) {
            m_objects.Files().Compact(m_text.Grid().Text());
        }
    }
    return saved;
}

void CKrwriteDoc::ChangeValues(const std::function<void(PageValues&)>& change) {
    change(m_values);
    m_text.SetTextColour(m_values.TextColourIndex());
    if (m_values.writingMode != m_text.Grid().GetWritingMode()) {
        m_text.SetWritingMode(m_values.writingMode);
    }
    MarkPageChanged();
}

std::optional<MessageId> CKrwriteDoc::LoadBackgroundPicture(const Path& file) {
    constexpr std::size_t kShortestPicture = 16;
    if (pictures::GetPictureFileSize(file).isEmpty()) {
        return MessageId::BadPicture;
    }
    if (ReadFile(file, kShortestPicture).ValueOr({}).size() < kShortestPicture) {
        return MessageId::ReadFailed;
    }
    m_drawing.EndFloatingTool();
    if (!m_objects.Files().SetFromFile(StoreFile::Drawing, file)) {
        return MessageId::CopyFailed;
    }
    ShowNewBackground(StandardColour(kStandardWhite));
    return std::nullopt;
}

Status CKrwriteDoc::ChangeBackgroundColour(NoteColour paper) {
    m_drawing.EndFloatingTool();
    const Status deleted = m_objects.Files().Delete(StoreFile::Drawing);
    if (deleted) {
        ShowNewBackground(paper);
    }
    return deleted;
}

void CKrwriteDoc::ShowNewBackground(NoteColour paper) {
    m_text.TakeUndoSnapshot(true);
    m_drawing.PushUndo();
    m_drawing.LoadPicture(m_objects.Files().Drawing(), paper);
    ChangeValues([&](PageValues& values) { values.colours.paper = paper; });
}

bool CKrwriteDoc::CanUndo() {
    return m_mode == EditMode::Draw ? m_drawing.CanUndo() : m_mode == EditMode::Write && m_text.History().CanUndo();
}

void CKrwriteDoc::Undo() {
    m_drawing.EndFloatingTool();
    if (m_mode == EditMode::Draw || (m_mode == EditMode::Write && m_text.RestoreUndoSnapshot())) {
        m_drawing.Undo();
        SaveSoon();
    }
    m_events.changed();
}

void CKrwriteDoc::ClearUndo() {
    m_text.History().Clear();
    m_drawing.ClearUndo();
}

}  // namespace kuralim::editor
