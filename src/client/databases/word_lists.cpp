#include "client/databases/word_lists.h"

#include <algorithm>

#include "base/format.h"
#include "client/databases/database.h"

namespace kuralim::client {
namespace {

// What a refusal adds to the number of the command.
constexpr int kNameTaken = 1;
constexpr int kReadingTaken = 2;
constexpr int kBothTaken = 3;

}  // namespace

std::optional<std::vector<ListWord>> WordList::Fetch() {
    const auto records = m_link.AskRecords(m_listCommand);
    if (!records) {
        return std::nullopt;
    }
    std::vector<ListWord> words;
    for (const CTagRecord& record : *records) {
        if (record.HasTag("NAME")) {
            words.push_back({record.Get("KANA"), record.Get("NAME"), record.Number("CNT ")});
        }
    }
    return words;
}

WordList::Change WordList::Add(const ListWord& word) {
    return Send(ListChange::Add, TagEntry("MODE", "0"), word);
}

WordList::Change WordList::Replace(const Sjis& oldName, const ListWord& word) {
    return Holds(oldName) ? Send(ListChange::Replace, TagEntry("MODE", "1") + TagEntry("OLDN", oldName), word)
                          : Change::Failed;
}

WordList::Change WordList::Remove(const Sjis& name) {
    if (!Holds(name)) {
        return Change::Done;
    }
    const ServerReply reply = m_link.Ask(
        CommandLine(m_changeCommand, ListChange::Delete, RecordOf(TagEntry("MODE", "2") + TagEntry("NAME", name))));
    if (reply.IsOk()) {
        return Change::Done;
    }
    return IsRefusedForRights(reply) ? Change::Forbidden : Change::Failed;
}

bool WordList::Holds(const Sjis& name) {
    const auto words = Fetch();
    return words && std::ranges::find(*words, name, &ListWord::name) != words->end();
}

WordList::Change WordList::Send(ListChange change, const Sjis& entries, const ListWord& word) {
    const Sjis record = RecordOf(entries + TagEntry("KANA", word.reading) + TagEntry("NAME", word.name));
    const ServerReply reply = m_link.Ask(Terminated(CommandLine(m_changeCommand, change, record)));
    if (reply.Code() == kReplyOk) {
        return Change::Done;
    }
    if (IsRefusedForRights(reply)) {
        return Change::Forbidden;
    }
    switch (reply.Offset(m_changeCommand)) {
    case kNameTaken:
    case kBothTaken: return Change::NameTaken;
    case kReadingTaken: return Change::ReadingTaken;
    default: return Change::Failed;
    }
}

}  // namespace kuralim::client
