#pragma once

#include <optional>
#include <vector>

#include "client/shell/link/server_link.h"
#include "client/shell/state/session.h"

// The two address books on the server: everyone's, which the schools share, and the user's own.
namespace kuralim::client {

/// SECT is its key in the book; docs/boards-and-mail.md lists the other tags.
using AddressEntry = CTagRecord;

enum class AddressBookKind { Everyone, Own };
enum class EntryEditMode { Add, Change };

/// An item of information under which entries of everyone's book are found.
struct Keyword {
    Sjis reading;
    Sjis name;

    friend auto operator<=>(const Keyword&, const Keyword&) = default;
};

inline constexpr int kKeywordsPerEntry = 3;
/// `slot` counts from 0.
Keyword KeywordOf(const AddressEntry& entry, int slot);
void SetKeyword(AddressEntry& entry, int slot, const Keyword& keyword);

/// The ten digits of the entry's telephone number; empty without one.
Sjis TelephoneOf(const AddressEntry& entry);
bool IsOwnSchool(const AddressEntry& entry, const Session& session);
/// Whether the user added the entry to everyone's book, or is a teacher.
bool MayEdit(const AddressEntry& entry, const Session& session);
/// The prefecture, or the country of an entry abroad.
Sjis RegionOf(const AddressEntry& entry);

/// Nothing when the request failed.
using AddressList = std::optional<std::vector<AddressEntry>>;

AddressList FetchEntries(ServerLink& link, AddressBookKind book);
AddressList FetchRecommended(ServerLink& link);
AddressList FetchByArea(ServerLink& link, const Sjis& area);
AddressList FetchByKeyword(ServerLink& link, const Sjis& keyword);
/// In the order received.
std::optional<std::vector<Keyword>> FetchKeywords(ServerLink& link);

// The commands that change a book.
CommandLine AddCommand(AddressBookKind book, const AddressEntry& entry);
CommandLine ChangeCommand(AddressBookKind book, const AddressEntry& entry);
CommandLine DeleteCommand(AddressBookKind book, const AddressEntry& entry);
/// An empty comment takes the recommendation away.
CommandLine CommentCommand(const AddressEntry& entry, const Sjis& comment);
/// Adds the author of a post or mail from outside, given its header record, to the own book.
CommandLine AddAuthorCommand(const CTagRecord& header);

/// Sends one of the commands above; true when the server has taken it.
bool EditEntry(ServerLink& link, const CommandLine& command);

/// Whether the viewer should offer to add the author of the post or mail with this header record.
bool IsAuthorOutsideSchool(const CTagRecord& header, const Session& session);
/// Does nothing for a note from inside the school.
void AddAuthorToAddressBook(ServerLink& link, const CTagRecord& header);

}  // namespace kuralim::client
