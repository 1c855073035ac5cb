#include "base/file.h"
#include "base/files.h"
#include "choosers/folder_files.h"
#include "choosers/organizer_dialog.h"
#include "choosers/put_dialogs.h"
#include "editor/core/commands/commands.h"
#include "editor/core/drawing/put_in_folder.h"
#include "editor/core/krwrite_app.h"
#include "editor/core/text/jump_links.h"

namespace kuralim::editor {
namespace {

using choosers::FolderKind;

/// What goes into the folder: a copy of `file`, or else `text`. Neither when there is nothing to put.
struct FolderItem {
    Path file{};
    Sjis text{};
};

/// The first few characters that a file name can hold.
Sjis NameFromText(const Sjis& text) {
    constexpr std::size_t kNameBytes = 5;
    Sjis name;
    for (const std::uint16_t code : text.Codes()) {
        const Sjis longer = Sjis(name).AppendCode(code);
        if (name.size() < kNameBytes && code != ' ' && choosers::IsUsableName(longer)) {
            name = longer;
        }
    }
    return name.Upper() + ".TXT";
}

Sjis ProposedName(const FolderItem& item) {
    if (item.file.empty()) {
        return NameFromText(item.text);
    }
    return (item.file.HasExtension(".TXT") ? item.file.Name() : item.file.Extension()).Upper();
}

FolderItem ItemFromFile(CKrwriteApp& app, const Result<Path>& file) {
    if (!file) {
        app.Tell().Confirm(MessageId::CannotCreateFile);
    }
    return {.file = file.ValueOr({})};
}

FolderItem ItemFromSelection(const CKrwriteDoc& document) {
    const TextGrid& grid = document.Text().Grid();
    const TextSelection& selection = document.Text().Caret();
    const GridRange range = selection.TrimmedRange().value_or(selection.NormalizeSelection());
    const CellRecord first = grid.CellAt(range.start);
    if (first.kind == CellKind::RowEnd) {
        return {};
    }
    if (first.IsObject()) {
        return {.file = document.Objects().Files().GetFileName(first)};
    }
    const Sjis text = GetSelectedText(grid.Text(), {grid.IndexOf(range.start), grid.IndexOf(range.end)}, "\r\n ");
    return {.text = text.empty() ? Sjis(" ") : text};
}

FolderItem BuildFolderItem(CKrwriteApp& app, FolderKind target) {
    CKrwriteDoc& document = app.Doc();
    if (document.GetMode() == EditMode::Draw) {
        return ItemFromFile(app, PutInFolder(app, target));
    }
    if (document.Text().Caret().IsSelectionActive()) {
        return ItemFromSelection(document);
    }
    const Path music = document.Objects().Files().Music();
    const choosers::PutOffer offer{.target = target, .music = !music.empty(), .screenImage = document.HasDrawing()};
    if (!offer.music && !offer.screenImage) {
        app.Tell().Confirm(MessageId::DragFolderItemFirst);
        return {};
    }
    return ItemFromFile(app, ChoosePageItem(app, offer, {kTextWidth, kPageHeight}));
}

Status CreateItem(const FolderItem& item, const Path& target) {
    if (item.file.empty()) {
        FileReplacement file(target);
        const Status written = file.Write(item.text.View());
        return written ? file.CommitAsNew(target) : written;
    }
    const Status copied = CopyFile(item.file, target, IfExists::Fail);
    if (copied) {
        SetReadOnly(target, false).Ignore();
    }
    return copied;
}

void ReportFailedCopy(const Messages& tell, const Path& source, const choosers::NewFile& copy) {
    if (copy.status.IsNotFound() && !IsFile(source)) {
        tell.CallTeacher(tell.Text(MessageId::CopyCannotRead, source));
    } else if (copy.status.Code() == ENOMEM) {
        tell.CallTeacher(tell.Text(MessageId::CopyOutOfMemory));
    } else {
        tell.CallTeacher(tell.Text(MessageId::CopyCannotWrite, copy.path));
    }
}

void PutIntoFolder(CKrwriteApp& app, FolderKind target) {
    const FolderItem item = BuildFolderItem(app, target);
    if ((item.file.empty() && item.text.empty()) ||
        !choosers::PrepareTargetFolder(app.Folders(), &app.Frame(), target)) {
        return;
    }
    const std::optional<Path> pattern =
        choosers::AskTargetPattern(app.Folders(), &app.Frame(), target, ProposedName(item));
    if (!pattern) {
        return;
    }
    const choosers::NewFile made =
        choosers::CreateUnderFreeName(*pattern, [&](const Path& file) { return CreateItem(item, file); });
    const Messages& tell = app.Tell();
    if (made.path.empty()) {
        tell.Confirm(MessageId::NoFreeName);
    } else if (!made.status && item.file.empty()) {
        tell.Confirm(MessageId::CannotCreateFile);
    } else if (!made.status) {
        ReportFailedCopy(tell, item.file, made);
    } else if (!item.file.empty() && made.path.Stem() != pattern->Name().Before(choosers::kSuffixPlaceholder)) {
        tell.Confirm(tell.Text(MessageId::CopiedUnderOtherName, made.path));
    }
}

void OrganiseFolder(CKrwriteApp& app, FolderKind kind) {
    choosers::CFolderOrganizerDlg(app.Folders(), &app.Frame(), kind).Run();
}

}  // namespace

void BindFolderCommands(CKrwriteApp& app) {
    CommandSet& commands = app.Commands();
    commands.Bind(Command::PutInMyFolder, [&app] { PutIntoFolder(app, FolderKind::Mine); });
    commands.Bind(Command::PutInSharedFolder, [&app] { PutIntoFolder(app, FolderKind::Everyone); });
    commands.Bind(Command::OrganiseMyFolder, [&app] { OrganiseFolder(app, FolderKind::Mine); });
    commands.Bind(Command::OrganiseSharedFolder, [&app] { OrganiseFolder(app, FolderKind::Everyone); });
}

}  // namespace kuralim::editor
