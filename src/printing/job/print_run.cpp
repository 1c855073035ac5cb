#include "printing/job/print_run.h"

#include "base/files.h"
#include "base/format.h"
#include "printing/job/print_job.h"

namespace kuralim::printing {
namespace {

void ReportMissingNote(const CPrintJob& job, const Path& path) {
    job.ShowMessage(Format("%sがありません。\nノートデータを確認してください。", path));
}

/// Only a continuous run prints the total, which takes a look into every note.
int TotalSheets(const std::vector<ListedNote>& notes, const PrintSettings& settings) {
    if (!settings.continuous) {
        return 0;
    }
    int pages = 0;
    for (const ListedNote& note : notes) {
        pages += CountNotePages(note);
    }
    return CountSheets(pages, settings);
}

void PrintNotes(CPrintJob& job, ItemKind kind, const Sjis& name, const std::vector<ListedNote>& notes) {
    job.BeginItem(kind, name, TotalSheets(notes, job.Settings()));
    for (const ListedNote& note : notes) {
        if (!job.PumpMessages()) {
            break;
        }
        if (note.Exists()) {
            job.PrintNoteFile(note);
        } else {
            ReportMissingNote(job, note.path);
        }
    }
    job.EndDocument();
}

void PrintDatabase(CPrintJob& job, const SchoolFolders& folders, const DatabaseInfo& database) {
    const Path storeFolder = DatabaseFolder(folders.dataRoot, database.shortName);
    const Path noteFolder = DatabaseFolder(folders.networkRoot, database.shortName);
    for (const Path& folder : {storeFolder, noteFolder}) {
        if (database.shortName.empty() || !IsFolder(folder)) {
            job.ShowMessage(Format("%sがありません。", folder));
            return;
        }
    }
    if (!job.Settings().printMap) {
        const std::vector<ListedNote> notes =
            ListEntryNotes(ReadLiveEntries(storeFolder, job.Settings().parentsOnly), noteFolder);
        PrintNotes(job, ItemKind::Database, database.name, notes);
    } else if (HasMapPicture(folders, database)) {
        job.BeginItem(ItemKind::Database, database.name);
        job.PrintMap(MapPictureFile(folders, database), ReadMapSettings(storeFolder),
                     ReadLiveEntries(storeFolder, /*parentsOnly=*/true));
        job.EndDocument();
    }
}

void PrintBoard(CPrintJob& job, const SchoolFolders& folders, const BoardGroup& board) {
    if (IsPlainName(board.shortName)) {
        PrintNotes(job, ItemKind::Board, board.name, ListPostNotes(folders, board.shortName));
    } else {
        ReportMissingNote(job, BoardNoteFolder(folders.networkRoot, board.shortName));
    }
}

}  // namespace

void PrintSelection(CPrintJob& job, const SchoolFolders& folders, const Selection& selection) {
    job.BeginJob();
    for (const DatabaseInfo& database : selection.databases) {
        if (!job.IsStopped()) {
            PrintDatabase(job, folders, database);
        }
    }
    for (const BoardGroup& board : selection.boards) {
        if (!job.IsStopped() && !job.Settings().printMap) {
            PrintBoard(job, folders, board);
        }
    }
    job.EndJob();
}

}  // namespace kuralim::printing
