#pragma once

#include <atomic>

#include "server/services/address_book/shared_book.h"

namespace kuralim::server {

/// The mail that keeps the shared address book in step with other schools, through a directory service.
class DirectoryService {
public:
    DirectoryService(Server& server, Spool& spool, SharedBook& book) : m_server(server), m_spool(spool), m_book(book) {}

    /// At start-up and after a reset: reports a change of the school's address.
    void minna_register();
    /// After the settings were changed: reports that the school has joined or left.
    void set_minna_address(session& client);

    bool is_addressed_to_directory(const TaggedRecord& record) const;

    /// Another school's record. Mail that is dropped on purpose is no failure.
    Status import_member_record(TaggedRecord record);
    /// New settings and records from the directory service itself.
    Status import_directory_control(const TaggedRecord& record);

private:
    enum class Request { Add, Delete };

    Sjis service_address(Request request) const;
    bool is_trusted(const Sjis& sender) const;
    bool accepts_kind(char kind) const;
    void pass_on(const TaggedRecord& ownRecord);
    void send_registration(Request request, TaggedRecord record);

    Server& m_server;
    Spool& m_spool;
    SharedBook& m_book;
    std::atomic<bool> m_takesPart = false;  ///< As the directory service was last told.
};

}  // namespace kuralim::server
