#include "server/core/server.h"

#include "base/files.h"
#include "formats/roster_file.h"
#include "server/core/session.h"

namespace kuralim::server {

Server::Server(const Clock& timeSource, LoginThrottle::Timing guessing)
    : clock(timeSource), throttle(guessing, MonotonicMilliseconds) {}

TaggedRecord Server::parse_record(const Sjis& text) {
    TaggedRecord record;
    TaggedRecord::Fault fault;
    record.Parse(text, &fault);
    const auto atFault = [&] { return text.Mid(fault.position); };
    switch (fault.kind) {
    case TaggedRecord::Fault::Kind::BadTag:
        debug(Trace::Record, LogLevel::Flow, "HEADER::TagName Error TAG=%-4.4s BUFF=%-128.128s", atFault(), text);
        break;
    case TaggedRecord::Fault::Kind::BadLength:
        debug(Trace::Record, LogLevel::Flow, "HEADER::Length error TAG=%-128.128s", atFault());
        break;
    case TaggedRecord::Fault::Kind::BadValueEnd:
        debug(Trace::Record, LogLevel::Flow, "HEADER::Length error TAG=%.4s size=%d", atFault(),
              record.Get(atFault()).size());
        break;
    default: break;
    }
    return record;
}

std::optional<Sjis> Server::build_record(const TaggedRecord& record, std::size_t limit) {
    std::optional<Sjis> text = record.Build(limit);
    if (!text) {
        debug(Trace::Record, LogLevel::Flow, "HEADER::ERROR Length Overflow Rsize=%d", limit);
    }
    return text;
}

void Server::make_folder(const Path& folder, Sharing sharing) {
    if (!MakeFolders(folder, sharing)) {
        event(EventKind::Server, "\"ERROR\",\"フォルダ%sが作成できません。\"", folder);
    }
}

std::shared_ptr<const SchoolLists> Server::lists() const {
    const std::lock_guard guard(m_listsLock);
    return m_lists;
}

void Server::load_lists() {
    auto loaded = std::make_shared<SchoolLists>();
    loaded->classNames = ReadText(config.programFolder / kClassNameFileName).ValueOr({});
    loaded->grades = ReadText(config.kuralimPath / "DB" / "GAKUNEN.TXT").ValueOr({});
    loaded->subjects = ReadText(config.kuralimPath / "DB" / "KAMOKU.TXT").ValueOr({});
    const std::lock_guard guard(m_listsLock);
    m_lists = std::move(loaded);
}

std::vector<LoggedInUser> Server::logged_in_users() {
    const std::lock_guard guard(session_list_lock);
    std::vector<LoggedInUser> users;
    for (const session* each : sessions) {
        if (each->is_logged_in()) {
            users.push_back(each->login());
        }
    }
    return users;
}

}  // namespace kuralim::server
