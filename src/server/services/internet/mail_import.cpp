#include "server/services/internet/mail_import.h"

#include "base/files.h"
#include "server/services/internet/subject.h"

namespace kuralim::server {
namespace {

constexpr int kDaysANoticeWaits = 7;

/// Copies a note with another title in its header.
NoteWriter note_set_title(const Path& source, const Sjis& title) {
    constexpr std::size_t kHeaderSize = 256;
    constexpr std::size_t kTitleOffset = 176;
    constexpr std::size_t kTitleField = 62;
    constexpr std::size_t kMaxTitle = 38;
    return [source, field = title.Left(kMaxTitle).Fitted(kTitleField, '\0')](const Path& target) {
        const Result<File> note = File::Open(source);
        if (!note || note->Size() < kHeaderSize) {
            return copied_note(source)(target);
        }
        FileReplacement copy(target);
        copy.WriteFrom(*note, 0, note->Size()).Ignore();
        copy.WriteAt(kTitleOffset, field.View()).Ignore();
        return copy.Commit();
    };
}

std::int32_t board_class_of(const class_designation& addressee) {
    if (addressee.teachers) {
        return kTeachersClass;
    }
    if (addressee.grade <= 0) {
        return kWholeSchoolClass;
    }
    return addressee.schoolClass > 0 ? addressee.grade * 100 + addressee.schoolClass : addressee.grade;
}

std::optional<std::int32_t> post_with_id(const board_record& board, const Sjis& messageId) {
    const std::lock_guard guard(board.lock);
    return board.post_with_id(messageId);
}

}  // namespace

void MailImport::repeat() {
    do {
        mail_import();
    } while (!m_server.stop_flag.WaitFor(std::chrono::minutes(1)));
}

void MailImport::mail_import() {
    // Keeps out both a reload and another pass.
    const std::lock_guard guard(m_server.reset_lock);
    // A set that cannot be stored is tried every minute, for days perhaps: it is named when it comes, and again only
    // when it gets further or through, not in some 1,440 lines a day.
    std::map<SetId, Told> waiting;
    for (const SpoolSet& set : m_spool.sets(SpoolFolder::Receive)) {
        if (m_server.stop_flag.IsSet()) {
            waiting.merge(m_told);
            break;
        }
        const SetId id = id_of(set);
        const auto before = m_told.find(id);
        if (before == m_told.end()) {
            console_line(set.Marker().Text());
        }
        const Result<Sjis> header = set.ReadHeader();
        if (header) {
            settle(set, [&] { return import_set(m_server.parse_record(*header), set); });
        }
        const bool isGone = !Exists(set.Marker());
        Told now;
        if (const auto progress = m_progress.find(id); progress != m_progress.end()) {
            now = {.isRead = true,
                   .served = progress->second.servedAddressees.size(),
                   .isStored = progress->second.isStored};
        } else {
            now.isRead = header.Ok();
        }
        if (before != m_told.end()) {
            now.retries = before->second.retries + 1;
            if (isGone || !(now == before->second)) {
                console_line(Format("%s Retry=%u%s", set.Marker(), now.retries, isGone ? Sjis(" Done") : Sjis()));
            }
        }
        if (!isGone) {
            waiting.emplace(id, now);
        }
    }
    m_told = std::move(waiting);
}

void MailImport::settle(const SpoolSet& set, const std::function<Status()>& store) {
    const std::lock_guard guard(m_server.reset_lock);
    const SetId id = id_of(set);
    Progress& progress = m_progress[id];
    if (!progress.isStored) {
        const Status outcome = store();
        progress.isStored = outcome || (outcome.Code() == EMSGSIZE && copy_to_log_dir(set));
    }
    if (progress.isStored && (set.Remove() || !Exists(set.Marker()))) {
        m_progress.erase(id);
    }
}

Status MailImport::import_set(TaggedRecord record, const SpoolSet& set) {
    const auto kind = static_cast<SpoolKind>(record.Get("INET")[0]);
    record.Remove("INET");
    switch (kind) {
    case SpoolKind::UncleanMail:
        for (const Tag tag : {"TITL", "MAIL"}) {
            record[tag] = header_clean_value(record[tag]);
        }
        [[fallthrough]];
    case SpoolKind::Mail: return import_route_mail(std::move(record), set);
    case SpoolKind::BoardPost: return import_board_mail(record, set);
    case SpoolKind::AddressRecord: return m_directory.import_member_record(std::move(record));
    case SpoolKind::PostRemoval: return import_delete_notice(record, set);
    case SpoolKind::DirectoryControl: return m_directory.import_directory_control(record);
    case SpoolKind::BoardComment: return import_board_comment(record);
    }
    if (record.HasTag("BBS ")) {
        return import_board_mail(record, set);
    }
    return record.HasTag("MAIL") ? import_route_mail(std::move(record), set) : Status();
}

Status MailImport::import_route_mail(TaggedRecord record, const SpoolSet& set) {
    if (m_directory.is_addressed_to_directory(record)) {
        return copy_to_log_dir(set);
    }
    if (board_record* board = board_addressed_by(record)) {
        return import_from_list(*board, std::move(record), set);
    }
    const std::vector<mail_address> recipients = find_recipients(record, m_server.config.own_address());
    std::vector<class_designation> addressees;
    if (recipients.empty() || recipients.front().code.empty()) {
        addressees.push_back(class_designation::parse(record.Get("MAIL"), m_server.roster.teacher_class()));
    }
    for (std::size_t i = addressees.size(); i < recipients.size() && !recipients[i].code.empty(); ++i) {
        addressees.push_back(class_designation::of_class_number(recipients[i].code.ToInt()));
    }
    std::set<std::size_t>& served = m_progress[id_of(set)].servedAddressees;
    Status outcome;
    for (std::size_t i = 0; i < addressees.size(); ++i) {
        if (served.contains(i)) {
            continue;
        }
        if (const Status imported = import_to_addressee(addressees[i], record, set)) {
            served.insert(i);
        } else {
            outcome = imported;
        }
    }
    return outcome;
}

Status MailImport::import_from_list(board_record& board, TaggedRecord record, const SpoolSet& set) {
    if (is_from_own_address(record)) {
        return {};
    }
    const mail_address sender = mail_address::parse(record.Get("FRMX"));
    const TaggedRecord origin = {
        {"FRMB", sender.code}, {"FRMN", sender.name}, {"SCLP", sender.prefecture}, {"SCLN", sender.school}};
    for (const auto& [tag, value] : origin) {
        if (!value.empty()) {
            record[tag] = value;
        }
    }
    return import_post_to_board(&board, std::move(record), set);
}

Status MailImport::import_to_addressee(class_designation addressee, const TaggedRecord& record, const SpoolSet& set) {
    if (!m_server.config.noInternetMail && addressee.grade > 0 && addressee.schoolClass > 0 && addressee.number > 0) {
        const auto classNumber = static_cast<std::uint32_t>(addressee.grade * std::int64_t{10000} +
                                                            addressee.schoolClass * 100 + addressee.number);
        if (const UserPtr user = m_server.roster.find_user_by_class_number(classNumber)) {
            return import_to_mailbox(*user, record, set);
        }
    }
    const BoardDirectory& directory = m_boards.directory();
    board_record* board =
        directory.find([&](const board_record& each) { return each.classCode == board_class_of(addressee); });
    return import_post_to_board(board ? board : directory.whole_school_board(), record, set);
}

Status MailImport::import_to_mailbox(user_record& user, TaggedRecord record, const SpoolSet& set) {
    record["TOI "] = Format("%06lu", user.id);
    record["TOB "] = Sjis::Number(user.classNumber);
    record["TON "] = user.name;
    return m_mailboxes.deliver(user, record, copied_note(set.Note()));
}

Status MailImport::import_post_to_board(board_record* board, TaggedRecord record, const SpoolSet& set) {
    if (!board) {
        return {};
    }
    NoteWriter note = copied_note(set.Note());
    const Sjis title = without_list_tag(record.Get("TITL"), m_boards.setting(*board, "DeleteSubject"));
    if (title != record.Get("TITL")) {
        record["TITL"] = title;
        note = note_set_title(set.Note(), title);
    }
    record["BBS "] = board->name;
    return m_boards.add_post(*board, kInternetAuthor, record, note).Error();
}

Status MailImport::import_board_mail(const TaggedRecord& record, const SpoolSet& set) {
    if (!is_from_own_school(record)) {
        return import_post_to_board(board_addressed_by(record), record, set);
    }
    return is_from_own_address(record) ? Status() : copy_to_log_dir(set);
}

Status MailImport::import_delete_notice(const TaggedRecord& record, const SpoolSet& set) {
    if (is_from_own_school(record)) {
        return {};
    }
    const BoardDirectory& directory = m_boards.directory();
    board_record* listed = directory.find([&](const board_record& each) {
        return !each.mailList.empty() && each.mailList.EqualsNoCase(record.Get("TOXI"));
    });
    board_record* board = listed ? listed : directory.whole_school_board();
    if (const std::optional<std::int32_t> number = board ? post_with_id(*board, record.Get("MSGI")) : std::nullopt) {
        return m_boards.remove_post(*board, *number, RemovalNotice::Never);
    }
    // Mail keeps no order, so the post may still be on its way.
    const bool isWaiting = day_of_time(CreationTime(set.Header())) > days_ago(m_server.clock, kDaysANoticeWaits);
    return isWaiting ? Status::Error(EAGAIN) : copy_to_log_dir(set);
}

Status MailImport::import_board_comment(const TaggedRecord& record) {
    const mail_address list = mail_address::parse(record.Get("TOXI"));
    board_record* board = m_boards.directory().find([&](const board_record& each) { return list.is(each.mailList); });
    return board && record.HasTag("COMM") ? m_boards.set_comment(*board, record.Get("COMM")) : Status();
}

Status MailImport::copy_to_log_dir(const SpoolSet& set) const {
    return set.CopyTo(m_server.config.logDir);
}

board_record* MailImport::board_addressed_by(const TaggedRecord& record) const {
    return m_boards.directory().find(
        [&](const board_record& each) { return mail_addressed_to(record, each.mailList); });
}

bool MailImport::is_from_own_address(const TaggedRecord& record) const {
    return mail_address::parse(record.Get("FRMX")).is(m_server.config.own_address());
}

bool MailImport::is_from_own_school(const TaggedRecord& record) const {
    return record.Get("SCLT") == m_server.config.school.tel_text();
}

}  // namespace kuralim::server
