#include "server/core/roster.h"

#include <unistd.h>

#include "base/files.h"
#include "base/profile.h"
#include "formats/roster_file.h"

namespace kuralim::server {
namespace {

constexpr std::int32_t kLastGradeAndClass = 999;
/// All keys with a separator each must stay below this; that allows a little over 8100 members.
constexpr std::size_t kKeyListLimit = 65534;
constexpr char kDoubleAdvice[] =
    "さんが複数います。\nサーバはそのまま起動します。\n%sさんが正しく利用できない場合は、\n"
    "名簿関係のファイルの修正が必要です。\n\nシステム管理者に相談して下さい。\n";

UserPtr member_load(const RosterMember& member, std::int32_t teacherClass) {
    constexpr std::int32_t kFirstClassCode = 101;
    const bool hasOverride = member.classOverride >= kFirstClassCode && member.classOverride <= INT32_MAX / 100;
    auto user = std::make_shared<user_record>();
    user->id = member.UserId();
    user->classNumber = static_cast<std::uint32_t>(member.ClassNumber());
    user->name = member.name;
    user->teacher = member.ClassCode() == teacherClass;
    user->classValue = (hasOverride ? member.classOverride : member.ClassCode()) * 100;
    return user;
}

/// The ID that a class has at every start, unless a member has it: 999000 + grade * 100 + class.
std::optional<std::uint32_t> lasting_class_id(std::int32_t classValue, std::uint32_t base) {
    const std::int32_t gradeAndClass = classValue / 100;
    if (classValue % 100 != 0 || gradeAndClass < 1 || gradeAndClass > kLastGradeAndClass) {
        return std::nullopt;
    }
    return base + static_cast<std::uint32_t>(gradeAndClass);
}

UserPtr find_in(const std::map<std::uint32_t, UserPtr>& users, std::uint32_t key) {
    const auto found = users.find(key);
    return found == users.end() ? nullptr : found->second;
}

}  // namespace

std::optional<Fatal> Roster::roster_load(const Path& file, log& debugLog) {
    if (!Exists(file)) {
        return Fatal{Format("ファイル（%s）がありません。\nクラリム管理プログラムの名簿管理で名簿を作成し、\n"
                            "サーバを起動し直してください。\nKuralimを終了いたします。\n",
                            file),
                     access_problem(file, R_OK)};
    }
    const std::int32_t teacherClass = Profile(file).GetInt("TFlg", "Teacher");
    Users byId;
    Users byClassNumber;
    std::size_t keyListSize = 0;
    for (const RosterMember& member : ReadMembers(file, "Member", FieldScanner::QuotedComma::IsText)) {
        keyListSize += member.key.size() + 1;
        if (keyListSize >= kKeyListLimit) {
            return Fatal{"利用者が多すぎます。\n8100人以下にして下さい"};
        }
        const UserPtr user = member_load(member, teacherClass);
        if (byId.contains(user->id)) {
            logmsg(debugLog, Trace::Roster, LogLevel::Flow, "meibo.ini::同じＩＤ %06lu があります。", user->id);
            admin_message(Format("ID %06lu (%s) ", user->id, user->name) + Format(kDoubleAdvice, user->name));
        } else if (byClassNumber.contains(user->classNumber)) {
            logmsg(debugLog, Trace::Roster, LogLevel::Flow, "meibo.ini::同じ学年組番号 %05lu があります。",
                   user->classNumber);
            admin_message(Format("学年組番号 %05lu (%s)", user->classNumber, user->name) +
                          Format(kDoubleAdvice, user->name));
        } else {
            byId[user->id] = user;
            byClassNumber[user->classNumber] = user;
        }
    }

    const std::lock_guard guard(m_lock);
    m_byId = std::move(byId);
    m_byClassNumber = std::move(byClassNumber);
    m_teacherClass = teacherClass;
    return std::nullopt;
}

UserPtr Roster::find_user_by_id(std::uint32_t id) const {
    const std::shared_lock guard(m_lock);
    return find_in(m_byId, id);
}

UserPtr Roster::find_user_by_class_number(std::uint32_t classNumber) const {
    const std::shared_lock guard(m_lock);
    return find_in(m_byClassNumber, classNumber);
}

std::vector<UserPtr> Roster::users(std::uint32_t first, std::uint32_t last) const {
    const std::shared_lock guard(m_lock);
    std::vector<UserPtr> found;
    for (auto user = m_byClassNumber.lower_bound(first); user != m_byClassNumber.end() && user->first <= last; ++user) {
        found.push_back(user->second);
    }
    return found;
}

/// A class's ID names its mailbox, and a held mail names the class by it: a class keeps its ID through reloads and
/// restarts, the base + grade * 100 + class (999300 for a whole third grade). Needs m_lock.
std::uint32_t Roster::class_record_id(std::int32_t classValue) {
    if (const auto id = lasting_class_id(classValue, kClassRecordIdBase); id && !m_byId.contains(*id)) {
        return *id;
    }
    // A class beyond the five digits of a class-number, or whose ID a member has, counts down from the base, and keeps
    // what it was given for as long as the server runs.
    std::uint32_t& id = m_otherClassIds[classValue];
    while (id == 0 || m_byId.contains(id)) {
        id = m_lastOtherClassId--;
    }
    return id;
}

void Roster::make_class_record(std::int32_t classValue) {
    const auto classNumber = static_cast<std::uint32_t>(classValue);
    const std::lock_guard guard(m_lock);
    if (m_byClassNumber.contains(classNumber)) {
        return;
    }
    // Made whole before it goes into either map: short of memory, a record in one only, or an empty one, would stay.
    const auto class_record = std::make_shared<user_record>();
    class_record->id = class_record_id(classValue);
    class_record->classNumber = classNumber;
    class_record->name = Format("%d年", classValue / 10000);
    class_record->classValue = classValue;
    const auto byId = m_byId.emplace(class_record->id, class_record).first;
    try {
        m_byClassNumber.emplace(classNumber, class_record);
    } catch (...) {
        m_byId.erase(byId);
        throw;
    }
}

void Roster::remake_class_record(std::uint32_t id, std::int32_t classValue) {
    if (lasting_class_id(classValue, kClassRecordIdBase) == id && !find_user_by_id(id)) {
        make_class_record(classValue);
    }
}

}  // namespace kuralim::server
