#include "editor/core/document.h"

#include "base/files.h"
#include "desktop/metafile.h"
#include "pictures/bmp.h"
#include "pictures/picture.h"
#include "pictures/transforms.h"

namespace kuralim::editor {
namespace {

/// The most typing that a crash can cost.
constexpr std::chrono::milliseconds kSaveDelay(500);

/// A note holds no metafiles, so one becomes a bitmap on white.
Status SetAsDrawing(ObjectFiles& files, const Path& source, const pictures::Picture& picture) {
    if (picture.format != pictures::PictureFormat::Metafile) {
        return files.SetFromFile(StoreFile::Drawing, source);
    }
    const Bytes bitmap = pictures::EncodeBmp(pictures::To24BitDib(picture.dib, picture.transparency, pictures::kWhite));
    return files.Replace(StoreFile::Drawing, ".BMP", [&](const Path& target) { return ReplaceFile(target, bitmap); });
}

}  // namespace

CKrwriteDoc::CKrwriteDoc(const Environment& environment, PageDrawing& drawing, VideoPanels& videos)
    : m_store(environment.paths.TempFolder),
      m_defaultLevel(environment.settings.DefaultFontLevel),
      m_drawing(drawing),
      m_objects(environment, videos),
      m_text(m_objects,
             UndoRing(environment.desk.AtStart().editer.undoTextMode, environment.desk.AtStart().editer.wordUndoCount),
             {.edited =
                  [this] {
                      m_textEdited = true;
                      MarkPageChanged();
                  },
              .refused = [this] { m_events.pageFull(); }}),
      m_noteChanged(environment.start.startChanged) {
    m_saveSoon.setSingleShot(true);
    m_saveSoon.callOnTimeout([this] { SaveUnasked(); });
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

void CKrwriteDoc::SaveUnasked() {
    // A failure here loses nothing yet: the page stays unsaved, and leaving it reports the trouble.
    if (m_drawing.IsAtRest()) {
        SaveTextAndDrawing().Ignore();
    } else if (SaveText() && m_loaded && m_drawing.IsModified()) {
        SaveSoon();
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
    return SaveTextAndDrawing();
}

Status CKrwriteDoc::SaveTextAndDrawing() {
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
            m_objects.Compact(m_text.Grid().Text());
        }
    }
    return saved;
}

void CKrwriteDoc::PagesArranged(int pageCount, int page) {
    // The page in memory has lost its files, so it is replaced before the window hears of any change.
    m_front.header.SetPageCount(pageCount);
    ShowPage(std::clamp(page, 0, pageCount - 1));
    m_text.History().SuspendWithoutInterval();
    ChangeHeader([](NoteHeader&) {});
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
    // Decoded in full, since a picture with nothing sound but its header must not cost the page its drawing.
    const pictures::LoadedPicture loaded = pictures::LoadPictureFile(file, {}, desktop::RenderMetafile);
    if (!loaded) {
        return loaded.error == pictures::PictureError::Unreadable ? MessageId::ReadFailed : MessageId::BadPicture;
    }
    m_drawing.EndFloatingTool();
    if (!SetAsDrawing(m_objects.Files(), file, loaded.picture)) {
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
