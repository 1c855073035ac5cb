#pragma once

#include <optional>
#include <vector>

#include "client/shell/link/server_link.h"

namespace kuralim::client {

/// A keyword or a kind.
struct ListWord {
    Sjis reading;
    Sjis name;
    int uses = 0;
};

/// The keywords or the kinds of the database that is open on the server.
class WordList {
public:
    /// Forbidden: a teacher has locked the database.
    enum class Change { Done, NameTaken, ReadingTaken, Forbidden, Failed };

    static WordList Keywords(ServerLink& link) {
        return {link, CommandLine(CommandCode::KeywordGet, "0"), CommandCode::KeywordPut};
    }
    static WordList KeywordsInUse(ServerLink& link) {
        return {link, CommandLine(CommandCode::KeywordGet, "1"), CommandCode::KeywordPut};
    }
    static WordList Categories(ServerLink& link) {
        return {link, CommandLine(CommandCode::CategoryGet, "0 "), CommandCode::CategoryPut};
    }

    /// In the server's order; nothing when it refuses.
    std::optional<std::vector<ListWord>> Fetch();

    Change Add(const ListWord& word);
    /// Sends nothing when somebody has removed `oldName` meanwhile.
    Change Replace(const Sjis& oldName, const ListWord& word);
    /// A word that has already gone counts as removed.
    Change Remove(const Sjis& name);

private:
    WordList(ServerLink& link, CommandLine listCommand, CommandCode changeCommand)
        : m_link(link), m_listCommand(std::move(listCommand)), m_changeCommand(changeCommand) {}

    bool Holds(const Sjis& name);
    Change Send(ListChange change, const Sjis& entries, const ListWord& word);

    ServerLink& m_link;
    CommandLine m_listCommand;
    CommandCode m_changeCommand;
};

}  // namespace kuralim::client
