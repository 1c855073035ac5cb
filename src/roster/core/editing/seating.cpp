#include "roster/core/editing/seating.h"

#include <algorithm>
#include <map>

#include "roster/core/editing/names.h"

namespace kuralim::roster {
namespace {

class Seating {
public:
    Seating(const School& school, RosterFiles& files, int classCode, std::vector<Seat>& seats)
        : m_school(school), m_files(files), m_classCode(classCode), m_seats(seats), m_settled(seats.size()) {}

    /// Those whose names stand as before need no question, in whichever seat the name is now.
    void KeepClassmates(const std::vector<StoredUser>& stored) {
        for (const std::size_t i : Unsettled()) {
            if (const Seat& seat = m_seats[i]; !seat.user.key.empty() && IsSameName(seat.name, seat.user.name)) {
                Settle(i, seat.user);
            }
        }
        for (const std::size_t i : Unsettled()) {
            const auto fits = [&](const StoredUser& user) {
                return !m_seatOfKey.contains(user.key) && IsSameName(user.name, m_seats[i].name);
            };
            if (std::count_if(stored.begin(), stored.end(), fits) == 1) {
                Settle(i, *std::find_if(stored.begin(), stored.end(), fits));
            }
        }
        for (const StoredUser& user : stored) {
            // Another teacher may have moved them to another class meanwhile.
            const std::optional<RosterMember> member = m_files.current.Find(user.key);
            if (!m_seatOfKey.contains(user.key) && member && member->ClassCode() == m_classCode) {
                m_files.current.Remove(user.key);
            }
        }
    }

    bool FindOrCreateTheRest(IdentityQuestions& questions) {
        for (const std::size_t i : Unsettled()) {
            const StoredUser previous = m_seatOfKey.contains(m_seats[i].user.key) ? StoredUser() : m_seats[i].user;
            if (const auto key = FindExistingUser(m_files, m_seats[i].name, Grade(), previous, questions)) {
                Settle(i, {.key = *key, .password = m_school.ReadPassword(*key).value_or(Sjis())});
            } else if (const auto newKey = m_files.AllocateKey(Grade(), m_school.year)) {
                m_files.newcomers.Put(MemberAt(i, *newKey));
                Settle(i, {.key = *newKey});
            } else {
                return false;
            }
        }
        return true;
    }

private:
    int Grade() const { return m_classCode / 100; }

    std::vector<std::size_t> Unsettled() const {
        std::vector<std::size_t> places;
        for (std::size_t i = 0; i < m_seats.size(); ++i) {
            if (!m_settled[i] && !m_seats[i].name.empty()) {
                places.push_back(i);
            }
        }
        return places;
    }

    RosterMember MemberAt(std::size_t i, const Sjis& key) const {
        return {.key = key,
                .name = m_seats[i].name,
                .teacherFlag = !m_school.HasTeacherClass() && Grade() == kStaffGrade,
                .rosterNumber = (m_school.year % 100 * 1000 + m_classCode) * 100 + static_cast<int>(i) + 1};
    }

    void Settle(std::size_t i, StoredUser user) {
        const RosterMember member = MemberAt(i, user.key);
        if (user.seat != member.Seat() || user.name != member.name) {
            m_files.current.Put(member);
            RememberName(member);
        }
        // The teacher has chosen somebody of this very class, who leaves the other seat.
        if (const auto [place, isNew] = m_seatOfKey.emplace(user.key, i); !isNew) {
            m_seats[std::exchange(place->second, i)] = Seat();
        }
        user.name = member.name;
        user.seat = member.Seat();
        m_seats[i].user = std::move(user);
        m_settled[i] = true;
    }

    /// So that the user is found again under this name, after being deleted or when entered in another class.
    void RememberName(const RosterMember& member) {
        if (!m_files.newcomers.Rename(member.key, member.name) && !m_files.lastYear.Rename(member.key, member.name)) {
            m_files.lastYear.Put({.key = member.key, .name = member.name, .rosterNumber = (Grade() - 1) * 10000});
        }
    }

    const School& m_school;
    RosterFiles& m_files;
    int m_classCode;
    std::vector<Seat>& m_seats;
    std::vector<bool> m_settled;
    std::map<Sjis, std::size_t> m_seatOfKey;
};

}  // namespace

std::optional<std::vector<Seat>> EnterSeats(const School& school, RosterFiles& files, int classCode,
                                            std::vector<Seat> seats, const std::vector<StoredUser>& stored,
                                            IdentityQuestions& questions) {
    for (Seat& seat : seats) {
        seat.name = seat.name == seat.user.name ? seat.name : NormalizeMemberName(seat.name);
        seat = seat.name.empty() ? Seat() : seat;
    }
    // A save that failed halfway may have listed newcomers whom the counters do not know.
    files.RepairCounters();
    Seating seating(school, files, classCode, seats);
    seating.KeepClassmates(stored);
    return seating.FindOrCreateTheRest(questions) ? std::optional(std::move(seats)) : std::nullopt;
}

}  // namespace kuralim::roster
