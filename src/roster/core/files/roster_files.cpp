#include "roster/core/files/roster_files.h"

#include <algorithm>
#include <map>

#include "base/files.h"
#include "base/format.h"
#include "base/profile.h"
#include "formats/japanese_text.h"

namespace kuralim::roster {
namespace {

constexpr int kStaffCounter = 80;
constexpr int kHighestSerial = 9999;

Sjis ClassKey(int classCode) {
    return Format("%03d", classCode);
}

}  // namespace

Status WorkingFile::Load(const Path& path) {
    Result<std::shared_ptr<const IniText>> contents = Profile(path, Sharing::Group).ReadChecked();
    m_path = path;
    m_read = contents ? *std::move(contents) : std::make_shared<const IniText>();
    m_edited.reset();
    m_loaded.reset();
    return contents.Error().IsNotFound() ? Status() : contents.Error();
}

IniText& WorkingFile::Edit() {
    if (!m_edited) {
        m_edited = std::make_unique<IniText>(*m_read);
        m_revision = m_edited->Revision();
    }
    return *m_edited;
}

Status WorkingFile::Save() {
    if (!m_edited || m_edited->Revision() == m_revision) {
        return {};
    }
    if (!m_loaded) {
        m_loaded = m_read->Text();
    }
    if (m_edited->HasText(*m_loaded)) {
        return {};
    }
    m_read.reset();
    bool untouched = false;
    // The roster is the school's group's alone: a pupil's account on the server PC must not read it.
    const Profile file(m_path, Sharing::Group);
    const Status written = file.Change([&](IniText& onDisk) {
        untouched = onDisk.HasText(*m_loaded);
        if (untouched) {
            std::swap(onDisk, *m_edited);
        }
    });
    if (!untouched && written) {
        return Status::Error(EBUSY);
    }
    // Saved, or the changes went with the failed write: the file is read as it now is.
    m_edited.reset();
    m_loaded.reset();
    m_read = file.Read();
    return written;
}

std::optional<RosterMember> MemberFile::Find(const Sjis& key) const {
    // The value begins with a quote but ends in a digit, so the profile leaves it as it is.
    const std::optional<Sjis> value = Ini().Find(m_section, key);
    return value ? std::optional(RosterMember::Parse(key, *value)) : std::nullopt;
}

bool MemberFile::Rename(const Sjis& key, const Sjis& name) {
    std::optional<RosterMember> member = Find(key);
    if (member && member->name != name) {
        member->name = name;
        Put(*member);
    }
    return member.has_value();
}

bool ClassRange::Contains(int classCode) const {
    const int grade = classCode / 100;
    const int number = classCode % 100;
    return grade >= firstGrade && grade <= lastGrade && number >= firstClass && number <= lastClass;
}

std::vector<int> ClassRange::Codes() const {
    std::vector<int> codes;
    for (int grade = firstGrade; grade <= lastGrade; ++grade) {
        for (int number = firstClass; number <= lastClass; ++number) {
            codes.push_back(grade * 100 + number);
        }
    }
    return codes;
}

Result<RosterFiles> RosterFiles::Load(const School& school) {
    RosterFiles files;
    for (const Status& loaded : {files.current.Load(school.RosterFile()), files.m_classes.Load(school.ClassNameFile()),
                                 files.lastYear.Load(school.YearlyFile("Meibo", school.year - 1)),
                                 files.newcomers.Load(school.YearlyFile("MeiboNew", school.year - 1))}) {
        if (!loaded) {
            return loaded;
        }
    }
    if (const int year = files.current.Ini().GetInt("Date", "Nendo"); year > 0 && year != school.year) {
        return Status::Error(ESTALE);
    }
    return files;
}

Status RosterFiles::Change(const School& school, const std::function<void(RosterFiles&)>& edit) {
    Result<RosterFiles> files = Load(school);
    if (!files) {
        return files.Error();
    }
    edit(*files);
    return files->Save();
}

Status RosterFiles::Save() {
    for (WorkingFile* file : std::initializer_list<WorkingFile*>{&newcomers, &lastYear, &m_classes, &current}) {
        if (const Status saved = file->Save(); !saved) {
            return saved;
        }
    }
    return {};
}

Sjis RosterFiles::NameOfClass(int classCode) const {
    return m_classes.Ini().Get("Class", ClassKey(classCode));
}

void RosterFiles::NameClass(int classCode, const Sjis& name) {
    m_classes.Edit().Set("Class", ClassKey(classCode), name);
}

void RosterFiles::RemoveClass(int classCode) {
    m_classes.Edit().Remove("Class", ClassKey(classCode));
    if (TeacherClass() == classCode) {
        SetTeacherClass(0);
    }
}

void RosterFiles::RemoveClassIfEmpty(int classCode) {
    if (std::ranges::none_of(current.Members(),
                             [&](const RosterMember& member) { return member.ClassCode() == classCode; })) {
        RemoveClass(classCode);
    }
}

void RosterFiles::SetTeacherClass(int classCode) {
    current.Edit().Set("TFlg", "Teacher", classCode != 0 ? ClassKey(classCode) : Sjis());
}

void RosterFiles::RepairCounters() {
    std::map<Sjis, int> highest;
    for (const MemberFile* file : {&current, &lastYear, &newcomers}) {
        for (const RosterMember& member : file->Members()) {
            if (IsUserKey(member.key)) {
                int& serial = highest[member.key.Mid(1, 2)];
                serial = std::max(serial, member.key.Mid(3).ToInt());
            }
        }
    }
    for (const auto& [counter, serial] : highest) {
        if (current.Ini().GetInt("Count", counter) < serial) {
            current.Edit().SetInt("Count", counter, serial);
        }
    }
}

std::optional<Sjis> RosterFiles::AllocateKey(int grade, int schoolYear) {
    const Sjis counter = Format("%02d", grade == kStaffGrade ? kStaffCounter : (schoolYear - grade + 1) % 100);
    const int last = std::max(current.Ini().GetInt("Count", counter), 0);
    if (last >= kHighestSerial) {
        return std::nullopt;
    }
    current.Edit().SetInt("Count", counter, last + 1);
    return Format("U%s%04d", counter, last + 1);
}

Sjis DefaultClassName(int classCode) {
    return Format("%s年%s組", ToWideDigits(classCode / 100), ToWideDigits(classCode % 100));
}

}  // namespace kuralim::roster
