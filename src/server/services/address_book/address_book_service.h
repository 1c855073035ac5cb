#pragma once

#include "server/core/service.h"
#include "server/services/address_book/directory_service.h"

namespace kuralim::server {

/// The commands of the shared and the own address book. They answer "030 OK" whatever becomes of a change.
class AddressBookService : public Service {
public:
    AddressBookService(SharedBook& book, DirectoryService& directory) : m_book(book), m_directory(directory) {}

    void add_commands(CommandTable& table) override;
    std::optional<Fatal> load() override;

private:
    SharedBook& m_book;
    DirectoryService& m_directory;
};

/// JIBUNADR.INI in the user's folder.
void add_own_book_commands(CommandTable& table);

}  // namespace kuralim::server
