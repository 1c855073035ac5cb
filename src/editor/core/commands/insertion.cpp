#include "editor/core/commands/insertion.h"

#include <new>

#include "base/files.h"
#include "choosers/folder_listing.h"
#include "choosers/previews.h"
#include "desktop/application.h"
#include "editor/core/krwrite_app.h"
#include "pictures/picture.h"
#include "pictures/qt_text.h"

namespace kuralim::editor {
namespace {

using choosers::FileKind;

bool InsertPicture(CKrwriteApp& app, const Path& file) {
    constexpr int kNarrowestPicture = 8;
    QSize size;
    try {
        size = pictures::GetPictureFileSize(file);
    } catch (const std::bad_alloc&) {
        // The file that the user picked may be of any size, and is read whole.
        app.Tell().Confirm(MessageId::OutOfMemory);
        return false;
    }
    if (size.isEmpty() || (size.width() < kNarrowestPicture && !file.HasExtension(".GIF"))) {
        app.Tell().Confirm(app.Tell().Text(MessageId::BadPicture, file));
        return false;
    }
    return InsertObject(app, AddPictureFile(app.Doc().Objects().Files(), file));
}

bool InsertVideo(CKrwriteApp& app, const Path& file, std::uint8_t options) {
    PageObjects& objects = app.Doc().Objects();
    ObjectFiles::Added added = objects.Files().AddFile(CellKind::Video, file);
    if (added) {
        added.cell.style = options;
        const std::optional<QSize> size = objects.ShownSize(added.cell);
        if (!size) {
            app.ReportUnplayableVideo();
            return false;
        }
        added.cell.width = static_cast<std::int16_t>(size->width());
        added.cell.height = static_cast<std::int16_t>(size->height());
    }
    return InsertObject(app, added);
}

CellKind ButtonKindOf(FileKind kind) {
    switch (kind) {
    case FileKind::Wave: return CellKind::Sound;
    case FileKind::Midi: return CellKind::Midi;
    case FileKind::Video: return CellKind::Movie;
    default: return CellKind::Other;
    }
}

}  // namespace

bool RequireRoomFor(CKrwriteApp& app, CellKind kind) {
    const bool hasRoom = app.Doc().Objects().Files().GetSequence(kind) <= ObjectFiles::kMaxNumber;
    if (!hasRoom) {
        app.Tell().Confirm(MessageId::PageFull);
    }
    return hasRoom;
}

bool CheckAdded(CKrwriteApp& app, const ObjectFiles::Added& added) {
    if (!added) {
        app.Tell().Confirm(added.fault == ObjectFiles::Fault::PageFull ? MessageId::PageFull : MessageId::CopyFailed);
    }
    return static_cast<bool>(added);
}

bool InsertObject(CKrwriteApp& app, const ObjectFiles::Added& added) {
    return CheckAdded(app, added) && app.Doc().Text().InsertCell(added.cell);
}

bool InsertFile(CKrwriteApp& app, const Path& file, InsertAs as, std::uint8_t videoOptions) {
    const desktop::WaitCursor waiting;
    if (file.Extension().empty()) {
        app.Tell().Confirm(MessageId::CannotAddFile);
        return false;
    }
    const FileKind kind = choosers::KindOfFile(file, choosers::kEditorFolderOptions);
    if (kind == FileKind::Text && as != InsertAs::Button) {
        return InsertTextFile(app, file);
    }
    if (kind == FileKind::Picture && as != InsertAs::Button) {
        return InsertPicture(app, file);
    }
    if (kind == FileKind::Video && as == InsertAs::VideoInPage) {
        return InsertVideo(app, file, videoOptions);
    }
    return InsertObject(app, app.Doc().Objects().Files().AddFile(ButtonKindOf(kind), file));
}

bool InsertTextFile(CKrwriteApp& app, const Path& file) {
    constexpr std::size_t kMostBytes = 5000;
    const Result<Sjis> read = choosers::ReadTextFile(file, kMostBytes);
    if (!read) {
        app.Tell().Confirm(MessageId::ReadFailed);
        return false;
    }
    TextEditor& text = app.Doc().Text();
    const CellRecord look{.colour = static_cast<std::uint8_t>(app.Doc().Values().TextColourIndex())};
    text.TakeUndoSnapshot();
    text.History().CountEdits(1);
    return text.InsertClipCells(TextToClipCells(read->Replaced("\r\n", "\r").Replaced("\n", "\r"), look));
}

bool SetBackgroundMusic(CKrwriteApp& app, const Path& file, std::uint8_t repeat) {
    if (!app.Doc().Objects().Files().SetFromFile(StoreFile::Music, file)) {
        app.Tell().Confirm(MessageId::CopyFailed);
        return false;
    }
    app.Doc().ChangeValues([repeat](PageValues& values) { values.musicRepeat = repeat; });
    return true;
}

}  // namespace kuralim::editor
