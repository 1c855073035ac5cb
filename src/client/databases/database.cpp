#include "client/databases/database.h"

#include "base/format.h"
#include "client/shell/state/session.h"
#include "formats/japanese_text.h"

namespace kuralim::client {
namespace {

bool IsOk(const Sjis& reply) {
    return reply.StartsWith("030 OK");
}

/// The numbers of a reply "030 OK <time> <count> <count of children>".
DatabaseTotals CountsOf(const Sjis& reply) {
    std::vector<Sjis> words = reply.Trimmed().Words();
    words.resize(5);
    return {words[3].ToInt(), words[4].ToInt()};
}

}  // namespace

CurrentDatabase CurrentDatabase::From(const CTagRecord& listRecord) {
    const auto isOn = [&](Tag tag) { return listRecord.Number(tag) != 0; };
    return {.name = TrimBlanks(listRecord.Get("NAME")),
            .catalog = listRecord.Get("CTLG"),
            .number = listRecord.Number("DBNM"),
            .showNames = isOn("NMSK"),
            .mapFirst = isOn("MAP "),
            .editLocked = isOn("EDIT"),
            .exchangeLocked = isOn("EXCG"),
            .deletePending = isOn("DELF")};
}

bool IsRefusedForRights(const Sjis& reply) {
    const std::vector<Sjis> words = reply.Trimmed().Words();
    return words.size() >= 2 && words[1] == "YOUR_NOT_OWNER";
}

EntryNumber NumberOf(const CTagRecord& entry) {
    return {entry.Number("MAJR"), entry.Number("MINR")};
}

bool IsDeleted(const CTagRecord& entry) {
    return entry.Number("DELF") != 0;
}

OpenDatabase::OpenDatabase(ServerLink& link, CurrentDatabase info)
    : m_link(link), m_info(std::move(info)), m_isOpen(link.Accepts(Format("310 DATABSE-OPEN %u", m_info.number))) {}

OpenDatabase::~OpenDatabase() {
    if (m_isOpen) {
        m_link.Ask("305 DBCLOSE");
    }
}

bool OpenDatabase::UpdateTotals() {
    const Sjis reply = m_isOpen ? m_link.Ask("500 DB_TOTAL_GET") : Sjis();
    if (IsOk(reply)) {
        m_totals = CountsOf(reply);
    }
    return IsOk(reply);
}

std::optional<Entries> OpenDatabase::AllParents() {
    return UpdateTotals() ? m_link.AskRecords(Format("510 DB_MAJOR_SEND 1-%d", m_totals.parents)) : std::nullopt;
}

std::optional<Entries> OpenDatabase::SelectParents(const Sjis& query) {
    return Select(query, "510 DB_MAJOR_SEND");
}

std::optional<Entries> OpenDatabase::AllChildren(int major) {
    return SelectChildren(Format("530 DB_MINOR_GET 0 %d", major));
}

std::optional<Entries> OpenDatabase::SelectChildren(const Sjis& query) {
    return Select(query, "520 DB_MINOR_SEND");
}

std::optional<Entries> OpenDatabase::Select(const Sjis& query, const Sjis& sendCommand) {
    const Sjis reply = m_isOpen ? m_link.Ask(query) : Sjis();
    if (!IsOk(reply)) {
        return std::nullopt;
    }
    const int count = CountsOf(reply).parents;
    return count == 0 ? Entries() : m_link.AskRecords(Format("%s 1-%d", sendCommand, count));
}

std::optional<CTagRecord> OpenDatabase::FetchEntry(EntryNumber number) {
    const auto records = m_link.AskRecords(Format("590 DB_ATTRIB %d.%d", number.major, number.minor));
    return records && !records->empty() ? std::optional(records->front()) : std::nullopt;
}

std::set<EntryNumber> OpenDatabase::LoadBookmarks() {
    std::set<EntryNumber> bookmarks;
    for (const Sjis& key : m_link.AskFrames("465 Shiori 0").value_or(std::vector<Sjis>())) {
        if (const auto number = EntryNumber::FromNoteName(key.Trimmed())) {
            bookmarks.insert(*number);
        }
    }
    return bookmarks;
}

bool OpenDatabase::ToggleBookmark(const CTagRecord& entry, const Session& session) {
    Sjis command = Format("460 Shiori %s", NumberOf(entry).NoteName());
    // The author's number is for the event log, where one of another school would name the wrong pupil.
    if (entry.Get("SCLT") == session.tel && entry.HasTag("FRMB")) {
        command += " " + entry.Get("FRMB");
    }
    return IsOk(m_link.Ask(command));
}

void OpenDatabase::ReportView(EntryNumber number) {
    if (m_link.Accepts(Format("605 db_receive0 %d.%d", number.major, number.minor))) {
        m_link.NetRecvFrame();
    }
}

}  // namespace kuralim::client
