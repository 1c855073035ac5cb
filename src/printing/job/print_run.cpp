#include "printing/job/print_run.h"

#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "base/files.h"
#include "base/format.h"
#include "desktop/steps.h"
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

using Step = std::function<void()>;

/// What is left of a run, in order. A step may put steps of its own before the rest.
class Run {
public:
    Run(CPrintJob& job, SchoolFolders folders) : job(job), folders(std::move(folders)) {}

    void Add(Step step) { m_steps.push_back(std::move(step)); }
    void First(std::vector<Step> steps) {
        m_steps.insert(m_steps.begin(), std::make_move_iterator(steps.begin()), std::make_move_iterator(steps.end()));
    }
    /// Whether another step follows.
    bool RunNext() {
        if (m_steps.empty()) {
            return false;
        }
        const Step step = std::move(m_steps.front());
        m_steps.pop_front();
        step();
        return !m_steps.empty();
    }

    CPrintJob& job;
    const SchoolFolders folders;

private:
    std::deque<Step> m_steps;
};

void PrintPages(Run& run) {
    if (run.job.PrintNextPage()) {
        run.First({[&run] { PrintPages(run); }});
    }
}

void PrintNotes(Run& run, ItemKind kind, const Sjis& name, const std::vector<ListedNote>& notes) {
    run.job.BeginItem(kind, name, TotalSheets(notes, run.job.Settings()));
    std::vector<Step> steps;
    for (const ListedNote& note : notes) {
        steps.emplace_back([&run, note] {
            if (!run.job.GoesOn()) {
                return;
            }
            if (!note.Exists()) {
                ReportMissingNote(run.job, note.path);
            } else if (run.job.BeginNote(note)) {
                run.First({[&run] { PrintPages(run); }});
            }
        });
    }
    steps.emplace_back([&run] { run.job.EndDocument(); });
    run.First(std::move(steps));
}

void PrintDatabase(Run& run, const DatabaseInfo& database) {
    CPrintJob& job = run.job;
    const Path storeFolder = DatabaseFolder(run.folders.dataRoot, database.shortName);
    const Path noteFolder = DatabaseFolder(run.folders.networkRoot, database.shortName);
    for (const Path& folder : {storeFolder, noteFolder}) {
        if (database.shortName.empty() || !IsFolder(folder)) {
            job.ShowMessage(Format("%sがありません。", folder));
            return;
        }
    }
    if (!job.Settings().printMap) {
        const std::vector<ListedNote> notes =
            ListEntryNotes(ReadLiveEntries(storeFolder, job.Settings().parentsOnly), noteFolder);
        PrintNotes(run, ItemKind::Database, database.name, notes);
    } else if (HasMapPicture(run.folders, database)) {
        job.BeginItem(ItemKind::Database, database.name);
        job.BeginMap();
        run.First({[&run, database, storeFolder] {
                       run.job.PrintMap(MapPictureFile(run.folders, database), ReadMapSettings(storeFolder),
                                        ReadLiveEntries(storeFolder, /*parentsOnly=*/true));
                   },
                   [&run] { run.job.EndDocument(); }});
    }
}

void PrintBoard(Run& run, const BoardGroup& board) {
    if (IsPlainName(board.shortName)) {
        PrintNotes(run, ItemKind::Board, board.name, ListPostNotes(run.folders, board.shortName));
    } else {
        ReportMissingNote(run.job, BoardNoteFolder(run.folders.networkRoot, board.shortName));
    }
}

}  // namespace

desktop::Steps* PrintSelection(QObject& owner, CPrintJob& job, SchoolFolders folders, Selection selection,
                               std::function<void()> done) {
    auto run = std::make_shared<Run>(job, std::move(folders));
    run->Add([&job] { job.BeginJob(); });
    for (const DatabaseInfo& database : selection.databases) {
        run->Add([&run = *run, database] {
            if (!run.job.IsStopped()) {
                PrintDatabase(run, database);
            }
        });
    }
    for (const BoardGroup& board : selection.boards) {
        run->Add([&run = *run, board] {
            if (!run.job.IsStopped() && !run.job.Settings().printMap) {
                PrintBoard(run, board);
            }
        });
    }
    run->Add([&job] { job.EndJob(); });
    return new desktop::Steps(
        &owner, [run] { return run->RunNext(); }, std::move(done));
}

}  // namespace kuralim::printing
