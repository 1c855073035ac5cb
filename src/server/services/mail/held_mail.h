#pragma once

#include "server/services/internet/mail_import.h"

namespace kuralim::server {

/// Mail that was sent with a later date and waits in the spool.
class HeldMail {
public:
    HeldMail(Server& server, Spool& spool, Mailboxes& mailboxes, MailImport& import)
        : m_server(server), m_spool(spool), m_mailboxes(mailboxes), m_import(import) {}

    /// Releases the mail whose day has come; what cannot be stored waits for the next night.
    void hold_scan();

private:
    Status release(TaggedRecord record, const Sjis& header, const SpoolSet& set);
    Status hold_deliver_local(TaggedRecord record, const SpoolSet& set);

    Server& m_server;
    Spool& m_spool;
    Mailboxes& m_mailboxes;
    MailImport& m_import;
};

}  // namespace kuralim::server
