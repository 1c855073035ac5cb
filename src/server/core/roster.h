#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <vector>

#include "base/path.h"
#include "server/core/log.h"

namespace kuralim::server {

/// A member of the roster, or a class or grade that a teacher has in charge.
struct user_record {
    std::uint32_t id = 0;
    std::uint32_t classNumber = 0;  ///< Grade * 10000 + class * 100 + number; the number is 0 for a class.
    Sjis name;
    bool teacher = false;
    /// Grade * 10000 + class * 100: the member's class, or a teacher's class in charge.
    std::atomic<std::int32_t> classValue = 0;
    /// Changed under mailbox_lock; -1 while it has not been counted.
    std::atomic<std::int32_t> unreadMail = -1;
    /// Guards the mailbox file. A thread holds at most one, and the mails that arrive for it share its writes.
    std::recursive_mutex mailbox_lock;
};

/// A record stays usable after a reload, although the roster no longer knows it.
using UserPtr = std::shared_ptr<user_record>;

/// MEIBO.INI in memory. Safe from any thread.
class Roster {
public:
    /// Replaces the members. Doubles are reported to the administrator and left out.
    std::optional<Fatal> roster_load(const Path& file, log& debugLog);

    /// Null when there is none.
    UserPtr find_user_by_id(std::uint32_t id) const;
    UserPtr find_user_by_class_number(std::uint32_t classNumber) const;
    /// Those with a class-number from `first` to `last`, in that order; class entries included.
    std::vector<UserPtr> users(std::uint32_t first = 0, std::uint32_t last = UINT32_MAX) const;

    /// Makes a class or a grade an addressee, unless it is one already. Its ID depends on the class alone.
    void make_class_record(std::int32_t classValue);
    /// Makes the class or grade an addressee again for a mail that names it by `id`, when that is the ID it has at
    /// every start and no member has it.
    void remake_class_record(std::uint32_t id, std::int32_t classValue);

    /// Grade * 100 + class of the teachers' class.
    std::int32_t teacher_class() const { return m_teacherClass; }

private:
    using Users = std::map<std::uint32_t, UserPtr>;
    static constexpr std::uint32_t kClassRecordIdBase = 999000;

    std::uint32_t class_record_id(std::int32_t classValue);

    mutable std::shared_mutex m_lock;
    Users m_byId;
    Users m_byClassNumber;
    std::map<std::int32_t, std::uint32_t> m_otherClassIds;  ///< Guarded by m_lock, like the next.
    std::uint32_t m_lastOtherClassId = kClassRecordIdBase;
    std::atomic<std::int32_t> m_teacherClass = 0;
};

}  // namespace kuralim::server
