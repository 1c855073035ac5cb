#include "roster/core/files/class_boards.h"

#include <algorithm>

#include "base/files.h"
#include "base/format.h"
#include "base/profile.h"
#include "formats/board_files.h"

namespace kuralim::roster {
namespace {

Path BackupFolder(const Path& root, int year) {
    return root / Format("BBS.%02d", year % 100);
}

/// Those of the two folders of the boards that the paths file gives: one that it does not give is no folder to look
/// into, and certainly not the one the program was started from.
std::vector<Path> DataRoots(const School& school) {
    std::vector<Path> roots;
    for (const Path& root : {school.kuralimPath, school.networkPath}) {
        if (!root.empty()) {
            roots.push_back(root);
        }
    }
    return roots;
}

/// The emptied folders stay.
Status MoveContents(const Path& source, const Path& target) {
    Status outcome = IsFolder(source) ? MakeFolders(target) : Status();
    for (const FileInfo& entry : ListFolder(source).ValueOr({})) {
        const Path moved = target / entry.path.Leaf();
        if (outcome) {
            outcome = entry.isFolder && !entry.isLink ? MoveContents(entry.path, moved) : MoveFile(entry.path, moved);
        }
    }
    return outcome;
}

Status EmptyBoardFile(const Path& file, const Path& backupFolder) {
    if (!Exists(file)) {
        return {};
    }
    if (!backupFolder.empty()) {
        const Status made = MakeFolders(backupFolder);
        if (const Status copied = made ? CopyFile(file, backupFolder / file.Leaf()) : made; !copied) {
            return copied;
        }
    }
    return Profile(file).Change([](IniText& board) {
        IniText emptied;
        for (const Sjis& key : {Sjis("Hozon"), Sjis("End")}) {
            if (const Sjis value = board.Get(kPostSection, key); !value.empty()) {
                emptied.Set(kPostSection, key, value);
            }
        }
        board = emptied;
    });
}

Status EmptyBoard(const School& school, const Sjis& shortName, bool backsUp) {
    const Status emptied = EmptyBoardFile(BoardFile(school.kuralimPath, shortName),
                                          backsUp ? BackupFolder(school.kuralimPath, school.year) : Path());
    if (!emptied) {
        return emptied;
    }
    if (school.networkPath.empty()) {
        return emptied;
    }
    const Path posts = BoardNoteFolder(school.networkPath, shortName);
    return backsUp ? MoveContents(posts, BackupFolder(school.networkPath, school.year) / shortName) : RemoveTree(posts);
}

bool LastsBeyondTheYear(const BoardGroup& board, const IniText& directory, int teacherClass) {
    return directory.Get(board.Section(), "Class").empty() || board.classCode == kTeachersClass ||
           (teacherClass != 0 && board.classCode == teacherClass) || !board.mailList.empty();
}

}  // namespace

Status CreateClassBoard(const School& school, const Sjis& className, int classCode) {
    if (school.kuralimPath.empty()) {
        return {};
    }
    const Path file = BoardDirectoryFile(school.kuralimPath);
    MakeFolders(file.Parent()).Ignore();
    const Sjis ownSeats = Format("B%03d00-B%03d99", classCode, classCode);
    const Sjis members = school.HasTeacherClass() ? ownSeats : ownSeats + ",B90900-B90999";
    return Profile(file).Change([&](IniText& directory) {
        const std::vector<BoardGroup> boards = ReadBoardGroups(directory);
        const bool exists = std::any_of(boards.begin(), boards.end(), [&](const BoardGroup& board) {
            return school.HasTeacherClass()
                       ? board.classCode == classCode
                       : board.name == className || directory.Get(board.Section(), "Member1") == members;
        });
        if (exists) {
            return;
        }
        const BoardGroup added{.number = static_cast<int>(boards.size()) + 1};
        // Two boards under one short name would share their posts.
        int serial = added.number;
        while (std::any_of(boards.begin(), boards.end(), [&](const BoardGroup& board) {
            return board.shortName.EqualsNoCase(Format("B%04d", serial));
        })) {
            ++serial;
        }
        directory.SetInt("System", "GroupCount", added.number);
        directory.SetSection(added.Section(),
                             {{"ShortName", Format("B%04d", serial)},
                              {"Name", className},
                              {"BBS", "0"},
                              {"Count", "1"},
                              {"Member1", members},
                              school.HasTeacherClass() ? IniText::Entry{"Class", Format("%03d", classCode)}
                                                       : IniText::Entry{"Owner", ""}});
    });
}

bool BacksUpBoards(const School& school) {
    return Profile(school.SystemFile()).IsOn("Meibo", "BBSBackup", true);
}

bool HasOlderBackup(const School& school) {
    return std::ranges::any_of(DataRoots(school),
                               [&](const Path& root) { return IsFolder(BackupFolder(root, school.year - 1)); });
}

Status RollOverBoards(const School& school, int teacherClass, const LocalTime& now) {
    if (school.kuralimPath.empty()) {
        return {};
    }
    const bool backsUp = BacksUpBoards(school);
    for (const Path& root : DataRoots(school)) {
        RemoveTree(BackupFolder(root, school.year - 1)).Ignore();
        if (backsUp) {
            RemoveTree(BackupFolder(root, school.year)).Ignore();
        }
    }
    const Path file = BoardDirectoryFile(school.kuralimPath);
    Status outcome;
    const auto rollOver = [&](IniText& directory) {
        for (const BoardGroup& board : ReadBoardGroups(directory)) {
            if (IsPlainName(board.shortName) && !BoardFile(school.kuralimPath, board.shortName).SameAs(file) &&
                !LastsBeyondTheYear(board, directory, teacherClass)) {
                const Status emptied = EmptyBoard(school, board.shortName, backsUp);
                outcome = outcome ? emptied : outcome;
                // By this the web site and the clients notice that the posts are gone.
                directory.Set(board.Section(), "Update", now.Text("%Y%m%d%H%M%S"));
            }
        }
    };
    const Status stamped = Exists(file) ? Profile(file).Change(rollOver) : Status();
    return outcome ? stamped : outcome;
}

}  // namespace kuralim::roster
