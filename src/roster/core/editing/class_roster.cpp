#include "roster/core/editing/class_roster.h"

#include <algorithm>

#include "roster/core/editing/names.h"
#include "roster/core/editing/seating.h"
#include "roster/core/files/class_boards.h"

namespace kuralim::roster {
namespace {

bool HasName(const Seat& seat) {
    return !seat.name.empty();
}

}  // namespace

ClassRoster::ClassRoster(const School& school, const RosterFiles& files, int classCode)
    : m_school(school),
      m_classCode(classCode),
      m_className(files.NameOfClass(classCode)),
      m_existed(!m_className.empty()),
      m_isTeacherClass(school.HasTeacherClass() && files.TeacherClass() == classCode),
      m_seats(kSeats) {
    for (const RosterMember& member : files.current.Members()) {
        if (member.ClassCode() == classCode && member.Seat() >= 1 && !member.name.empty() &&
            !HasName(At(member.Seat()))) {
            const std::optional<Sjis> password = school.ReadPassword(member.key);
            const StoredUser user{member.key, member.name, password.value_or(Sjis()), member.Seat()};
            Entry(user.seat) = {
                .name = user.name, .password = user.password, .passwordPending = !password, .user = user};
            m_stored.push_back(user);
        }
    }
}

void ClassRoster::SetName(int seat, const Sjis& name) {
    const Sjis entered = IsBlankName(name) ? Sjis() : name;
    if (Seat& entry = Entry(seat); entry.name != entered) {
        entry.name = entered;
        entry.password.clear();
        entry.passwordPending = true;
        m_modified = true;
    }
}

void ClassRoster::SetPassword(int seat, const Sjis& password) {
    Seat& entry = Entry(seat);
    m_modified = m_modified || (HasName(entry) && entry.password != password);
    entry.password = password;
    entry.passwordPending = entry.passwordPending && password.empty();
}

void ClassRoster::Commit(int seat) {
    if (!HasName(At(seat))) {
        Entry(seat).password.clear();
    }
}

bool ClassRoster::Insert(const std::vector<int>& seats) {
    std::vector<std::pair<int, Seat>> entries;
    entries.reserve(seats.size());
    for (const int seat : seats) {
        entries.emplace_back(seat, Seat());
    }
    return InsertAll(entries);
}

bool ClassRoster::Paste(int first, std::vector<Seat> entries) {
    std::vector<std::pair<int, Seat>> placed;
    for (int seat = first; seat <= kSeats && placed.size() < entries.size(); ++seat) {
        placed.emplace_back(seat, std::move(entries[placed.size()]));
    }
    return InsertAll(placed);
}

bool ClassRoster::InsertAll(const std::vector<std::pair<int, Seat>>& entries) {
    std::vector<Seat> seats = m_seats;
    for (const auto& [seat, entry] : entries) {
        seats.insert(seats.begin() + seat - 1, entry);
    }
    if (std::any_of(seats.begin() + kSeats, seats.end(), HasName)) {
        return false;
    }
    seats.resize(kSeats);
    m_seats = std::move(seats);
    m_modified = true;
    return true;
}

void ClassRoster::Delete(const std::vector<int>& seats) {
    std::for_each(seats.rbegin(), seats.rend(), [this](int seat) { m_seats.erase(m_seats.begin() + seat - 1); });
    m_seats.resize(kSeats);
    m_modified = true;
}

void ClassRoster::Import(const std::vector<Seat>& entries) {
    for (std::size_t i = 0; i < m_seats.size(); ++i) {
        // Who sat there is remembered, so that saving can ask whether the new name is still them.
        StoredUser user = std::move(m_seats[i].user);
        m_seats[i] = i < entries.size() ? entries[i] : Seat();
        m_seats[i].user = std::move(user);
    }
    m_modified = true;
}

bool ClassRoster::HasMembers() const {
    return std::any_of(m_seats.begin(), m_seats.end(), HasName);
}

ClassRoster::NamingResult ClassRoster::Rename(const Sjis& className, std::optional<bool> isTeacherClass) {
    int teacherClass = 0;
    const Status written = RosterFiles::Change(m_school, [&](RosterFiles& files) {
        files.NameClass(m_classCode, className);
        if (isTeacherClass && files.TeacherClass() == (*isTeacherClass ? 0 : m_classCode)) {
            files.SetTeacherClass(*isTeacherClass ? m_classCode : 0);
        }
        teacherClass = files.TeacherClass();
    });
    if (!written) {
        return NamingResult::CannotWrite;
    }
    m_className = className;
    m_isTeacherClass = m_school.HasTeacherClass() && teacherClass == m_classCode;
    return isTeacherClass == true && !m_isTeacherClass ? NamingResult::OtherTeacherClass : NamingResult::Done;
}

Status ClassRoster::GivePassword(int seat, const Sjis& password) {
    Seat& entry = Entry(seat);
    const Status written = m_school.WritePassword(entry.user.key, password);
    if (written) {
        entry.password = entry.user.password = password;
    }
    return written;
}

int ClassRoster::SeatNeedingPassword() const {
    if (!m_isTeacherClass) {
        return 0;
    }
    for (int seat = 1; seat <= kSeats; ++seat) {
        const Seat& entry = At(seat);
        // A teacher kept as they were may have no password, or one that cannot be read; only a change is stopped.
        if (HasName(entry) && entry.password.empty() &&
            (entry.name != entry.user.name || !entry.user.password.empty())) {
            return seat;
        }
    }
    return 0;
}

Status ClassRoster::SaveRoster(IdentityQuestions& questions) {
    if (SeatNeedingPassword() != 0) {
        return Status::Error(EPERM);
    }
    Result<RosterFiles> files = RosterFiles::Load(m_school);
    if (!files) {
        return files.Error();
    }
    std::optional<std::vector<Seat>> seats = EnterSeats(m_school, *files, m_classCode, m_seats, m_stored, questions);
    if (!seats) {
        return Status::Error(EOVERFLOW);
    }
    if (std::any_of(seats->begin(), seats->end(), HasName)) {
        files->NameClass(m_classCode, Title());
    } else {
        files->RemoveClassIfEmpty(m_classCode);
    }
    if (const Status saved = files->Save(); !saved) {
        return saved;
    }
    m_className = files->NameOfClass(m_classCode);
    m_seats = std::move(*seats);
    m_stored.clear();
    for (const Seat& seat : m_seats) {
        if (HasName(seat)) {
            m_stored.push_back(seat.user);
        }
    }

    // A password that was not touched is not written: the pupil may have changed it meanwhile.
    for (int seat = 1; seat <= kSeats; ++seat) {
        const Seat& entry = At(seat);
        const bool changed = HasName(entry) && !entry.passwordPending && entry.password != entry.user.password;
        if (const Status written = changed ? GivePassword(seat, entry.password) : Status(); !written) {
            return written;
        }
    }
    const bool needsBoard = !m_existed && HasMembers() && !m_isTeacherClass;
    return needsBoard ? CreateClassBoard(m_school, m_className, m_classCode) : Status();
}

Status ClassRoster::Abandon() const {
    if (!m_stored.empty() || (m_modified && m_existed)) {
        return {};
    }
    return RosterFiles::Change(m_school, [this](RosterFiles& files) { files.RemoveClassIfEmpty(m_classCode); });
}

Status DeleteClasses(const School& school, const ClassRange& range) {
    return RosterFiles::Change(school, [&](RosterFiles& files) {
        for (const int classCode : range.Codes()) {
            files.RemoveClass(classCode);
        }
        for (const RosterMember& member : files.current.Members()) {
            if (range.Contains(member.ClassCode())) {
                files.current.Remove(member.key);
            }
        }
    });
}

}  // namespace kuralim::roster
