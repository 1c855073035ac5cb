#include "client/shell/lists/note_picker.h"

#include "base/files.h"
#include "base/format.h"
#include "client/shell/helpers/note_files.h"
#include "client/shell/lists/listed_text.h"
#include "desktop/application.h"

namespace kuralim::client {
namespace {

enum NoteColumn { kTitle, kPages, kAuthor, kDate };

Sjis SortKey(const Row& row, int column) {
    if (column == kTitle) {
        return WithoutReplyMark(row.Cell(kTitle));
    }
    return column == kDate ? row.record.Get("DATE") : row.Cell(column);
}

Row NoteRow(const NoteEntry& note) {
    Row row{
        .id = note.path.Name(),
        .cells = {note.title, Format("%3d", note.pageCount), CompactName(note.author), WithoutCentury(note.date)},
        .picture = "common/note",
    };
    row.record["DATE"] = note.date;
    return row;
}

}  // namespace

NotePicker::NotePicker(ClientState& state, QWidget* parent) : RowList("ノート", parent), m_state(state) {
    SetColumns({
        {.heading = "ノートの題名", .share = 5},
        {.heading = "ﾍﾟｰｼﾞ", .sample = "00000", .alignment = Qt::AlignRight},
        {.heading = "名前", .share = 2},
        {.heading = "年 月 日 時 分", .sample = "00.00.00 00:00"},
    });
}

void NotePicker::ListNotes() {
    SetSorting(KeyOfEachRow(SortKey), {.column = kDate, .descending = {kDate}});
    Relist();
    Select(0);
}

void NotePicker::Relist() {
    const desktop::WaitCursor wait;
    Path& folder = m_state.currentNoteFolder;
    if (!IsFolder(folder)) {
        folder = m_state.noteRoot;
    }
    std::vector<Row> rows;
    m_paths.clear();
    const auto add = [&](Row row, const Path& path) {
        while (!m_paths.try_emplace(row.id, path).second) {
            row.id += '*';
        }
        rows.push_back(std::move(row));
    };
    const bool isRoot = folder.SameAs(m_state.noteRoot);
    if (!isRoot) {
        add({.id = "..", .picture = "common/folder_up", .isFolder = true}, folder.Parent());
    }
    for (const FileInfo& entry : ListSubfolders(folder)) {
        add({.id = entry.name, .cells = {entry.name}, .picture = "common/folder", .isFolder = true}, entry.path);
    }
    for (const NoteEntry& note : ReadNoteEntries(folder)) {
        add(NoteRow(note), note.path);
    }
    SetHeading(kTitle, isRoot ? "ノートの題名" : Format("ノートの題名  [%s]", m_state.NoteSubfolder()));
    Reload(std::move(rows), "ノートがディスクにありません。");
}

std::optional<PickedNote> NotePicker::SelectedNote() const {
    const auto row = Current();
    if (!row || row->isFolder) {
        return std::nullopt;
    }
    return PickedNote{m_paths.at(row->id), row->Cell(kTitle)};
}

std::optional<PickedNote> NotePicker::Choose() {
    if (const auto row = Current(); row && row->isFolder) {
        OpenFolder(row->id);
        return std::nullopt;
    }
    return SelectedNote();
}

void NotePicker::OpenFolder(const Sjis& name) {
    const Sjis left = name == ".." ? m_state.currentNoteFolder.Name() : Sjis();
    m_state.currentNoteFolder = m_paths.at(name);
    Relist();
    SelectId(left);
}

}  // namespace kuralim::client
