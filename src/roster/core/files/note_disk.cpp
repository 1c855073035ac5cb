#include "roster/core/files/note_disk.h"

#include "base/files.h"
#include "base/format.h"
#include "base/profile.h"

namespace kuralim::roster {

Path NoteDiskFile(char drive) {
    return Format("%c:\\LOGIN.DAT", drive);
}

Status WriteNoteDisk(const School& school, const ClassRoster& roster, int seat, char drive) {
    const Profile system(school.SystemFile());
    const Seat& pupil = roster.At(seat);
    IniText login;
    login.SetSection("Config", {{"Tel", system.Get("System", "SchoolTel").Left(11)},
                                {"ClasId", Format("%03d%02d", roster.ClassCode(), seat)},
                                {"UserName", pupil.name},
                                {"OrganName", system.Get("System", "SchoolName").Left(63)},
                                {"UserID", pupil.user.key.Mid(1)},
                                {"ClasName", roster.ClassName().Left(15)}});
    const Path file = NoteDiskFile(drive);
    // A letter typed by hand may be none, and the name would then be one in the working folder.
    const Status written = file.Drive() ? ReplaceFile(file, login.Text()) : Status::Error(ENOENT);
    // The teacher takes the disk out at the next question.
    return written ? SyncFolder(file.Parent()) : written;
}

}  // namespace kuralim::roster
