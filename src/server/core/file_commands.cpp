#include "base/beneath.h"
#include "base/files.h"
#include "formats/roster_file.h"
#include "server/core/commands.h"
#include "server/core/session.h"

namespace kuralim::server {
namespace {

constexpr std::size_t kMaxFileName = 127;
constexpr std::size_t kMaxSettingsSize = 32768;
constexpr int kMaxNoteNumber = 9999;

void refuse(session& client, const Command& command, const Sjis& reason) {
    client.sendmsg(command.code + kReplyFailed, reason);
}

/// The file that the command names in the user's folder; nothing when the name leads elsewhere, or to the password,
/// which only the login commands read and change.
std::optional<Path> personal_file(const session& client, const Command& command) {
    const Sjis name = command.word(1, kMaxFileName);
    const std::vector<Sjis> names = Path(name).Components();
    if (!IsSafeRelativePath(name) || names.empty() || (names.size() == 1 && names[0].EqualsNoCase("PASSWORD.TXT"))) {
        return std::nullopt;
    }
    return client.home_folder() / name;
}

Path note_folder(const session& client) {
    return client.server.config.noteDataPath / UserKey(client.user().id) / "NOTE";
}

void file_list(session& client, const Command& command) {
    const Sjis name = command.word(1, kMaxFileName);
    const Path folder = client.home_folder() / name;
    std::vector<Sjis> paths;
    if (name.empty() || IsSafeRelativePath(name)) {
        for (const FileInfo& file : ListFiles(folder)) {
            paths.push_back((folder / file.name).Text());
        }
    }
    if (paths.empty()) {
        refuse(client, command, "NO_FILES");
    } else {
        client.send_list(paths);
    }
}

void file_get(session& client, const Command& command) {
    const std::optional<Path> path = personal_file(client, command);
    const File file = path ? File::Open(*path).ValueOr({}) : File();
    if (!file.IsOpen()) {
        refuse(client, command, "OPEN_ERROR");
        return;
    }
    client.send_ok();
    client.send_contents(file);
}

void file_put(session& client, const Command& command) {
    const std::optional<Path> path = personal_file(client, command);
    std::optional<FileReplacement> file;
    if (path && !IsFolder(*path)) {
        file.emplace(*path);
    }
    if (!file || !file->State()) {
        refuse(client, command, "CREATE_ERROR");
        return;
    }
    client.send_ok();
    if (client.receive_file(*file) && !file->Commit()) {
        client.hang_up();
    }
}

void file_delete(session& client, const Command& command) {
    if (const std::optional<Path> path = personal_file(client, command); path && RemoveFile(*path)) {
        client.send_ok();
    } else {
        refuse(client, command, "DELETE_ERROR");
    }
}

void note_list(session& client, const Command& command) {
    constexpr std::size_t kShortNameSize = 12;
    constexpr std::size_t kNoteHeaderSize = 256;
    const std::vector<FileInfo> notes = ListFiles(note_folder(client), "*.NTD");
    if (notes.empty()) {
        refuse(client, command, "NO_FILES");
        return;
    }
    std::vector<Sjis> rows;
    for (const FileInfo& note : notes) {
        const Sjis header =
            Sjis::FromBytes(ReadFileBeneath(client.server.config.noteDataPath, note.path, kNoteHeaderSize).ValueOr({}));
        if (header.size() == kNoteHeaderSize && header.StartsWith("NOTE")) {
            rows.push_back(Sjis::Repeat('\0', kShortNameSize) + header);
        }
    }
    client.send_list(rows);
}

void note_put(session& client, const Command& command) {
    const Path folder = note_folder(client);
    const auto notePath = [&](int number) { return folder / Format("NOTED%02d.NTD", number); };
    const auto firstFree = [&](int number) {
        while (number <= kMaxNoteNumber && Exists(notePath(number))) {
            ++number;
        }
        return number;
    };
    int number = firstFree(1);
    FileReplacement note(notePath(number));
    if (number > kMaxNoteNumber || !note.State()) {
        refuse(client, command, "CREATE_ERROR");
        return;
    }
    client.send_ok();
    if (!client.receive_file(note)) {
        return;
    }
    // The user's own programs write into this folder too.
    Status stored = note.CommitAsNew(notePath(number));
    while (stored.IsExisting() && (number = firstFree(number + 1)) <= kMaxNoteNumber) {
        stored = note.CommitAsNew(notePath(number));
    }
    if (!stored) {
        client.hang_up();
    }
}

void note_register(session& client, const Command& command, const Sjis& kind) {
    const TaggedRecord note = client.server.parse_record(command.text);
    client.server.event(EventKind::Database, "\"NOTE\",\"%s\",\"%s\",\"%s\",%s", kind, note.Get("TITL"),
                        note.Get("FILE"), note.Get("SIZE"));
    client.send_ok();
}

/// Line by line, so that a repeated section or key gives nothing away either.
Sjis without_mail_password(const Sjis& settings) {
    std::vector<Sjis> lines = settings.Split('\n');
    bool inSection = false;
    for (Sjis& line : lines) {
        if (line.Trimmed().StartsWith("[")) {
            inSection = line.After("[").Before("]").Trimmed().EqualsNoCase("Internet");
        } else if (inSection && line.Contains("=") && line.Before("=").Trimmed().EqualsNoCase("PASS")) {
            line = line.Before("=") + (line.EndsWith("\r") ? Sjis("=\r") : Sjis("="));
        }
    }
    return Join(lines, "\n");
}

void sysini_get(session& client, const Command& command) {
    const Profile& settings = client.server.config.file;
    Sjis contents;
    if (command.text.empty()) {
        const Result<Sjis> whole = ReadText(settings.FilePath());
        if (!whole) {
            refuse(client, command, "OPEN_ERROR");
            return;
        }
        contents = without_mail_password(*whole);
    } else {
        for (const Sjis& key : settings.Read()->Keys(command.text)) {
            contents += key + '\0';
        }
        if (contents.empty()) {
            refuse(client, command, "NO_DATA");
            return;
        }
    }
    client.send_ok();
    client.send_contents(Slice(contents.View(), 0, kMaxSettingsSize));
}

}  // namespace

void add_file_commands(CommandTable& table) {
    table.add(CommandCode::NoteCreate, with_options(note_register, Sjis("Create")));
    table.add(CommandCode::NoteUpdate, with_options(note_register, Sjis("Update")));
    table.add(CommandCode::NoteDelete, with_options(note_register, Sjis("Delete")));
    table.add(CommandCode::FileList, file_list);
    table.add(CommandCode::FileGet, file_get);
    table.add(CommandCode::FilePut, file_put);
    table.add(CommandCode::NoteList, note_list);
    table.add(CommandCode::NotePut, note_put);
    table.add(CommandCode::FileDelete, file_delete);
    table.add(CommandCode::SysiniGet, sysini_get);
}

}  // namespace kuralim::server
