#pragma once

#include <vector>

#include "roster/core/editing/identity.h"

namespace kuralim::roster {

/// The 99 seats of one class while they are edited. Seats count from 1.
class ClassRoster {
public:
    /// `school` must outlive the roster.
    ClassRoster(const School& school, const RosterFiles& files, int classCode);

    int ClassCode() const { return m_classCode; }
    /// Empty while the class does not exist.
    const Sjis& ClassName() const { return m_className; }
    /// The name, or the one that the class would get.
    Sjis Title() const { return m_className.empty() ? DefaultClassName(m_classCode) : m_className; }
    bool IsTeacherClass() const { return m_isTeacherClass; }
    bool IsModified() const { return m_modified; }
    const Seat& At(int seat) const { return m_seats.at(seat - 1); }

    /// Another name never keeps the password that is shown.
    void SetName(int seat, const Sjis& name);
    void SetPassword(int seat, const Sjis& password);
    /// Forgets a password that was typed for a seat without a name.
    void Commit(int seat);
    /// Makes the given seats, in ascending order, empty by moving the others down. False, and nothing changes, when a
    /// name would be pushed past the last seat.
    bool Insert(const std::vector<int>& seats);
    /// The same for entries that go in one after the other, from `first` on.
    bool Paste(int first, std::vector<Seat> entries);
    void Delete(const std::vector<int>& seats);
    void Import(const std::vector<Seat>& entries);

    enum class NamingResult { Done, OtherTeacherClass, CannotWrite };
    /// Writes the name, and where `isTeacherClass` is given the classification, at once.
    NamingResult Rename(const Sjis& className, std::optional<bool> isTeacherClass);
    /// Writes the password of a saved seat at once.
    Status GivePassword(int seat, const Sjis& password);
    /// In the teachers' class, the first seat whose new or renamed teacher would have no password, or whose password
    /// was emptied; 0 when there is none. A teacher without a password gets in only on the server's own PC.
    int SeatNeedingPassword() const;
    /// After a failure it can be tried again, and nobody is created twice. Refuses, with EPERM, while a seat needs a
    /// password.
    Status SaveRoster(IdentityQuestions& questions);
    /// Leaves without saving. A class that was only named, or has nobody in it, is removed.
    Status Abandon() const;

private:
    Seat& Entry(int seat) { return m_seats.at(seat - 1); }
    bool HasMembers() const;
    bool InsertAll(const std::vector<std::pair<int, Seat>>& entries);

    const School& m_school;
    int m_classCode;
    Sjis m_className;
    bool m_existed;
    bool m_isTeacherClass;
    bool m_modified = false;
    std::vector<Seat> m_seats;
    /// Also those whose seats have been deleted since.
    std::vector<StoredUser> m_stored;
};

/// Removes the classes with their members. The members' folders and mail, and the boards, stay until the new year.
Status DeleteClasses(const School& school, const ClassRange& range);

}  // namespace kuralim::roster
