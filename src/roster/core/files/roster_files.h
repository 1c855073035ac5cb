#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "base/ini_text.h"
#include "formats/roster_file.h"
#include "roster/core/files/school.h"

namespace kuralim::roster {

/// An INI file that is read once, changed in memory and written once.
///
/// What is read is the profile's own parsed copy, shared until the first change: MEIBO.INI of 8,100 members takes
/// milliseconds to parse and as much to copy.
class WorkingFile {
public:
    /// A missing file is an empty one; an unreadable one is a failure.
    Status Load(const Path& path);
    /// Fails rather than undo what somebody else has written since Load. After any other failure the file reads as it
    /// is on the disk, without the changes.
    Status Save();

    const IniText& Ini() const { return m_edited ? *m_edited : *m_read; }
    /// The contents to change, copied from what was read at the first call.
    IniText& Edit();

private:
    Path m_path;
    /// As loaded or saved; given up while a save takes the profile's copy, so that it need not be copied once more.
    std::shared_ptr<const IniText> m_read = std::make_shared<const IniText>();
    std::unique_ptr<IniText> m_edited;
    std::uint64_t m_revision = 0;  ///< Of `m_edited` as copied.
    /// The text of what was loaded, once a save needed it.
    std::optional<Sjis> m_loaded;
};

class MemberFile : public WorkingFile {
public:
    explicit MemberFile(Sjis section) : m_section(std::move(section)) {}

    std::vector<RosterMember> Members() const { return ReadMembers(Ini(), m_section); }
    std::optional<RosterMember> Find(const Sjis& key) const;
    void Put(const RosterMember& member) { Edit().Set(m_section, member.key, member.Value()); }
    void Remove(const Sjis& key) { Edit().Remove(m_section, key); }
    /// False when the file has no such member.
    bool Rename(const Sjis& key, const Sjis& name);

private:
    Sjis m_section;
};

/// Grades and classes, each from first to last.
struct ClassRange {
    static ClassRange Of(int classCode) { return {classCode / 100, classCode / 100, classCode % 100, classCode % 100}; }
    bool Contains(int classCode) const;
    std::vector<int> Codes() const;

    int firstGrade = 1;
    int lastGrade = kGrades;
    int firstClass = 1;
    int lastClass = kClassesPerGrade;
};

/// The roster with all that belongs to it, for one operation.
class RosterFiles {
public:
    /// Fails when somebody else has begun a new school year meanwhile. Ending the old one a second time would take
    /// every pupil for one who has left.
    static Result<RosterFiles> Load(const School& school);
    /// Loads, lets `edit` change, and saves.
    static Status Change(const School& school, const std::function<void(RosterFiles&)>& edit);
    /// MEIBO.INI goes last: until it is written, nothing has changed for the users.
    Status Save();

    /// Empty for a class that does not exist.
    Sjis NameOfClass(int classCode) const;
    void NameClass(int classCode, const Sjis& name);
    /// Its members stay. If it was the teachers' class, there is none afterwards.
    void RemoveClass(int classCode);
    void RemoveClassIfEmpty(int classCode);
    /// 0 for none.
    int TeacherClass() const { return current.Ini().GetInt("TFlg", "Teacher"); }
    void SetTeacherClass(int classCode);

    /// Raises each counter to the highest serial that any of the three lists holds.
    void RepairCounters();
    /// Counts one more user of that grade; nothing when the year's serials are used up.
    std::optional<Sjis> AllocateKey(int grade, int schoolYear);

    MemberFile current{"Member"};
    MemberFile lastYear{"Member"};
    MemberFile newcomers{"Member_NEW"};

private:
    WorkingFile m_classes;
};

/// Such as "３年５組".
Sjis DefaultClassName(int classCode);

}  // namespace kuralim::roster
