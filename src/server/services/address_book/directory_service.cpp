#include "server/services/address_book/directory_service.h"

#include <algorithm>

#include "server/core/session.h"
#include "server/services/internet/addresses.h"

namespace kuralim::server {
namespace {

constexpr int kAddressesInControlMail = 5;
constexpr int kRecordsInControlMail = 98;

void take_settings(IniText& settings, const TaggedRecord& control) {
    for (int i = 0; i < kAddressesInControlMail; ++i) {
        if (const Tag tag = Format("MNA%d", i); control.HasTag(tag)) {
            settings.Set("Internet", Format("Minna_Address%d", i), control.Get(tag));
        }
        if (const Tag tag = Format("MNR%d", i); control.HasTag(tag)) {
            settings.Set("Internet", Format("Minna_Return_Path%d", i), control.Get(tag));
        }
    }
    const TaggedRecord keyOfTag = {
        {"MNDA", "KURALDS1"}, {"MNDD", "KURALDS2"}, {"MNTS", "MinnaAddressDateS"}, {"MNTE", "MinnaAddressDateE"}};
    for (const auto& [tag, key] : keyOfTag) {
        if (!control.Get(tag).empty()) {
            settings.Set("Internet", key, control.Get(tag));
        } else if (control.HasTag(tag)) {
            settings.Remove("Internet", key);
        }
    }
}

}  // namespace

/// What the service has set by mail, else what the administrator has configured.
Sjis DirectoryService::service_address(Request request) const {
    const Profile& settings = m_server.config.file;
    return request == Request::Add
               ? settings.Get("Internet", "KURALDS1", settings.Get("Internet", "DirectoryAddAddress"))
               : settings.Get("Internet", "KURALDS2", settings.Get("Internet", "DirectoryDeleteAddress"));
}

bool DirectoryService::is_trusted(const Sjis& sender) const {
    const std::vector<Sjis> domains = m_server.config.file.Get("Internet", "TrustedDomains").Words(" ,");
    return std::any_of(domains.begin(), domains.end(), [&](const Sjis& domain) {
        return sender.EndsWithNoCase(domain.StartsWith(".") ? domain : "@" + domain);
    });
}

bool DirectoryService::is_addressed_to_directory(const TaggedRecord& record) const {
    for (int n = 0;; ++n) {
        const Sjis address = m_server.config.file.Get("Internet", Format("Minna_Address%d", n));
        if (address.empty() || mail_addressed_to(record, address)) {
            return !address.empty();
        }
    }
}

bool DirectoryService::accepts_kind(char kind) const {
    const Sjis selection = m_server.config.file.Get("Postman", "MinnaSelect");
    return m_book.participation() == 1 ||
           (kind >= '1' && kind <= '5' && selection[static_cast<std::size_t>(kind - '1')] == '1');
}

void DirectoryService::send_registration(Request request, TaggedRecord record) {
    record["TOXI"] = service_address(request);
    record["ENV "] = "1";
    m_spool.send(SpoolKind::AddressRecord, std::move(record)).Ignore();
    m_book.minna_load_select();
}

void DirectoryService::minna_register() {
    Config& config = m_server.config;
    if (const Sjis formerAddress = config.file.Get("Internet", "Former_Address"); !formerAddress.empty()) {
        const auto consume = [](IniText& settings) {
            settings.Remove("Internet", "Former_Address");
            settings.Set("Postman", "MinnaAddress", "1");
        };
        config.file.Change(consume).Ignore();
        TaggedRecord record = {{"FORD", formerAddress}, {"DATE", date_stamp(m_server.clock)}};
        config.school.put_tags(record);
        send_registration(Request::Add, std::move(record));
    }
    m_takesPart = m_book.participation() != 0;
}

void DirectoryService::set_minna_address(session& client) {
    m_server.config.noInternetMail = m_server.config.file.GetInt("Postman", "NoInternetMail") != 0;
    const bool takesPart = m_book.participation() != 0;
    if (m_takesPart.exchange(takesPart) != takesPart) {
        TaggedRecord record;
        client.build_note_header(record);
        send_registration(takesPart ? Request::Add : Request::Delete, std::move(record));
    }
}

/// The school's own record came back undelivered: the next address is tried, and address 0 last of all.
void DirectoryService::pass_on(const TaggedRecord& ownRecord) {
    const std::int32_t tried = ownRecord.HasTag("TOXN") ? ownRecord.Number("TOXN") : 1;
    if (tried >= 1 && tried < INT32_MAX && !m_book.minna_send_record(ownRecord, tried + 1)) {
        m_book.minna_send_record(ownRecord, 0);
    }
}

Status DirectoryService::import_member_record(TaggedRecord record) {
    const mail_address sender = mail_address::parse(record.Get("FRMX"));
    if (m_book.participation() == 0 || sender.is(m_server.config.own_address())) {
        return {};
    }
    if (!is_addressed_to_directory(record) && !is_trusted(sender.address)) {
        if (record.HasTag("TELL") && m_server.config.school.has_tel(record.Get("TELL"))) {
            pass_on(record);
        }
        return {};
    }
    if (!accepts_kind(record.Get("ATTR")[0]) || record.Get("TELL").empty() || record.Get("MAIL").empty()) {
        return {};
    }
    record.Remove({"CM1N", "CM1A"});
    return m_book.merge_received(std::move(record));
}

Status DirectoryService::import_directory_control(const TaggedRecord& record) {
    if (!is_trusted(record.Get(record.Get("SNDX").empty() ? "TOX " : "SNDX"))) {
        return {};
    }
    Status outcome = m_server.config.file.Change([&](IniText& settings) { take_settings(settings, record); });
    for (int n = 1; outcome && n <= kRecordsInControlMail && record.HasTag(Format("MN%02d", n)); ++n) {
        TaggedRecord member = m_server.parse_record(record.Get(Format("MN%02d", n)));
        if (member.Get("INET").StartsWith(SpoolKindText(SpoolKind::AddressRecord))) {
            member.Remove("INET");
            outcome = import_member_record(std::move(member));
        }
    }
    if (outcome) {
        m_book.minna_send_auto();
    }
    return outcome;
}

}  // namespace kuralim::server
