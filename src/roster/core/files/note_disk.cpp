#include "roster/core/files/note_disk.h"

#include "base/files.h"
#include "base/format.h"
#include "base/profile.h"
#include "formats/admin_paths.h"
#include "formats/client_files.h"

namespace kuralim::roster {

Path NoteDiskFile(char drive) {
    return Format("%c:\\LOGIN.DAT", drive);
}

Status WriteNoteDisk(const School& school, const ClassRoster& roster, int seat, char drive) {
    const Profile system(school.SystemFile());
    const Seat& pupil = roster.At(seat);
    IniText login;
    login.SetSection(Sjis::FromBytes(kSessionTel.section),
                     {SettingEntry(kSessionTel, system.Get(kSchoolSection, kSchoolTelKey).Left(11)),
                      SettingEntry(kNoteDiskClassId, Format("%03d%02d", roster.ClassCode(), seat)),
                      SettingEntry(kSessionUserName, pupil.name),
                      SettingEntry(kSessionSchoolName, system.Get(kSchoolSection, kSchoolNameKey).Left(63)),
                      SettingEntry(kSessionUserId, pupil.user.key.Mid(1)),
                      SettingEntry(kSessionClassName, roster.ClassName().Left(15))});
    const Path file = NoteDiskFile(drive);
    // A letter typed by hand may be none, and the name would then be one in the working folder.
    const Status written = file.Drive() ? ReplaceFile(file, login.Text()) : Status::Error(ENOENT);
    // The teacher takes the disk out at the next question.
    return written ? SyncFolder(file.Parent()) : written;
}

}  // namespace kuralim::roster
