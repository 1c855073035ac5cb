#pragma once

#include "server/core/service.h"
#include "server/services/mail/mailboxes.h"
#include "server/services/spool.h"

namespace kuralim::server {

/// The mail commands: listing, reading, deleting and sending.
class MailService : public Service {
public:
    MailService(Mailboxes& mailboxes, Spool& spool) : m_mailboxes(mailboxes), m_spool(spool) {}

    void add_commands(CommandTable& table) override;
    std::optional<Fatal> load() override;
    void user_arrives(session& client) override;

private:
    Mailboxes& m_mailboxes;
    Spool& m_spool;
};

/// Takes a record and a note, and delivers them, holds them until their day or leaves them for the gateway.
void mailsend(session& client, Mailboxes& mailboxes, Spool& spool);

}  // namespace kuralim::server
