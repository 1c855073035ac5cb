#pragma once

#include <map>
#include <set>
#include <tuple>

#include "server/services/address_book/directory_service.h"
#include "server/services/boards/boards.h"
#include "server/services/internet/addresses.h"
#include "server/services/mail/mailboxes.h"

namespace kuralim::server {

/// Takes what the gateway has received into mailboxes, boards and the shared address book.
///
/// Each handler's Status says what becomes of the set: after a failure it stays for a later pass.
class MailImport {
public:
    MailImport(Server& server, Spool& spool, Mailboxes& mailboxes, Boards& boards, DirectoryService& directory)
        : m_server(server), m_spool(spool), m_mailboxes(mailboxes), m_boards(boards), m_directory(directory) {}

    /// One pass over the sets, oldest first. Passes never overlap.
    void mail_import();
    /// A pass every minute until the server stops.
    void repeat();

    /// Ordinary mail: to a board's mailing list, or to members and classes at the school's address. For use by the
    /// `store` of `settle`.
    Status import_route_mail(TaggedRecord record, const SpoolSet& set);
    /// Has `store` deal with a set, and then removes it. One that no later pass could store either is kept in the log
    /// folder.
    void settle(const SpoolSet& set, const std::function<Status()>& store);

private:
    /// How far a set that is still in the spool has come, so that trying it again gives nobody a second copy.
    struct Progress {
        std::set<std::size_t> servedAddressees;
        bool isStored = false;
    };
    /// With the time of its marker, because a name is used again.
    using SetId = std::pair<Path, std::time_t>;
    /// What was last said of a set that waits, which is said again only when it changes.
    struct Told {
        bool isRead = false;
        std::size_t served = 0;
        bool isStored = false;
        std::uint32_t retries = 0;

        bool operator==(const Told& other) const {
            return std::tie(isRead, served, isStored) == std::tie(other.isRead, other.served, other.isStored);
        }
    };

    static SetId id_of(const SpoolSet& set) { return {set.Base(), CreationTime(set.Marker())}; }
    Status import_set(TaggedRecord record, const SpoolSet& set);
    Status import_from_list(board_record& board, TaggedRecord record, const SpoolSet& set);
    Status import_to_addressee(class_designation addressee, const TaggedRecord& record, const SpoolSet& set);
    Status import_to_mailbox(user_record& user, TaggedRecord record, const SpoolSet& set);
    Status import_post_to_board(board_record* board, TaggedRecord record, const SpoolSet& set);
    Status import_board_mail(const TaggedRecord& record, const SpoolSet& set);
    Status import_delete_notice(const TaggedRecord& record, const SpoolSet& set);
    Status import_board_comment(const TaggedRecord& record);
    Status copy_to_log_dir(const SpoolSet& set) const;

    board_record* board_addressed_by(const TaggedRecord& record) const;
    bool is_from_own_address(const TaggedRecord& record) const;
    bool is_from_own_school(const TaggedRecord& record) const;

    Server& m_server;
    Spool& m_spool;
    Mailboxes& m_mailboxes;
    Boards& m_boards;
    DirectoryService& m_directory;
    std::map<SetId, Progress> m_progress;  ///< Guarded by reset_lock.
    std::map<SetId, Told> m_told;          ///< The sets that waited after the last pass; guarded by reset_lock.
};

}  // namespace kuralim::server
