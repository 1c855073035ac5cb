#include "client/databases/database.h"

#include "base/format.h"
#include "client/shell/state/session.h"
#include "formats/japanese_text.h"

namespace kuralim::client {
namespace {

/// Sends the first `count` entries of the server's selection, as "1-12".
CommandLine RangeCommand(CommandCode command, int count) {
    return CommandLine(command, Format("1-%d", count));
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

bool IsRefusedForRights(const ServerReply& reply) {
    return reply.Reason() == "YOUR_NOT_OWNER";
}

EntryNumber NumberOf(const CTagRecord& entry) {
    return {entry.Number("MAJR"), entry.Number("MINR")};
}

bool IsDeleted(const CTagRecord& entry) {
    return entry.Number("DELF") != 0;
}

OpenDatabase::OpenDatabase(ServerLink& link, CurrentDatabase info)
    : m_link(link),
      m_info(std::move(info)),
      m_isOpen(link.Accepts(CommandLine(CommandCode::DatabaseOpen, Format("%u", m_info.number)))) {}

OpenDatabase::~OpenDatabase() {
    if (m_isOpen) {
        m_link.Ask(CommandLine(CommandCode::DbClose));
    }
}

bool OpenDatabase::UpdateTotals() {
    const ServerReply reply = m_isOpen ? m_link.Ask(CommandLine(CommandCode::DbTotalGet)) : ServerReply();
    if (const std::optional<ReplyCounts> counts = reply.Counts()) {
        m_totals = {counts->first, counts->second};
    }
    return reply.IsOk();
}

std::optional<Entries> OpenDatabase::AllParents() {
    return UpdateTotals() ? m_link.AskRecords(RangeCommand(CommandCode::DbMajorSend, m_totals.parents)) : std::nullopt;
}

std::optional<Entries> OpenDatabase::SelectParents(const CommandLine& query) {
    return Select(query, CommandCode::DbMajorSend);
}

std::optional<Entries> OpenDatabase::AllChildren(int major) {
    return SelectChildren(CommandLine(CommandCode::DbMinorGet, Format("0 %d", major)));
}

std::optional<Entries> OpenDatabase::SelectChildren(const CommandLine& query) {
    return Select(query, CommandCode::DbMinorSend);
}

std::optional<Entries> OpenDatabase::Select(const CommandLine& query, CommandCode sendCommand) {
    const ServerReply reply = m_isOpen ? m_link.Ask(query) : ServerReply();
    if (!reply.IsOk()) {
        return std::nullopt;
    }
    // Some selections also count the children of the entries found; only the entries are fetched.
    const int count = reply.Count().value_or(0);
    return count == 0 ? Entries() : m_link.AskRecords(RangeCommand(sendCommand, count));
}

std::optional<CTagRecord> OpenDatabase::FetchEntry(EntryNumber number) {
    const auto records =
        m_link.AskRecords(CommandLine(CommandCode::DbOneGet, Format("%d.%d", number.major, number.minor)));
    return records && !records->empty() ? std::optional(records->front()) : std::nullopt;
}

std::set<EntryNumber> OpenDatabase::LoadBookmarks() {
    std::set<EntryNumber> bookmarks;
    for (const Sjis& key :
         m_link.AskFrames(CommandLine(CommandCode::DbShioriList, "0")).value_or(std::vector<Sjis>())) {
        if (const auto number = EntryNumber::FromNoteName(key.Trimmed())) {
            bookmarks.insert(*number);
        }
    }
    return bookmarks;
}

bool OpenDatabase::ToggleBookmark(const CTagRecord& entry, const Session& session) {
    CommandLine command(CommandCode::DbShiori, NumberOf(entry).NoteName());
    // The author's number is for the event log, where one of another school would name the wrong pupil.
    if (entry.Get("SCLT") == session.tel && entry.HasTag("FRMB")) {
        command += " " + entry.Get("FRMB");
    }
    return m_link.Ask(command).IsOk();
}

void OpenDatabase::ReportView(EntryNumber number) {
    if (m_link.Accepts(CommandLine(CommandCode::DbReceivePath, Format("%d.%d", number.major, number.minor)))) {
        m_link.NetRecvFrame();
    }
}

}  // namespace kuralim::client
